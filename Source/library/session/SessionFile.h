// The session file "qtb_qalo.qlk": the user's onboarding sessions and current choices, shared with the game side.
#pragma once

#include "library/include/KavrelSpatial.h"
#include "library/session/SessionFileLock.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace tessary::library
{
/** Eight bytes that open a file of the system and tell its kind. */
using FileSignature = std::array<std::uint8_t, 8>;

inline constexpr const char* sessionFileName = "qtb_qalo.qlk";
inline constexpr FileSignature sessionFileHeader { 0xE3, 0xBD, 0xF0, 0x01, 0x01, 0x01, 0x00, 0x00 };

/** The largest session file that is read, signature included; a larger one reads as an unreadable file. What the
    library writes there is a few small records per session (addresses, ids, image names, release notes): some
    kilobytes each, so even a thousand onboardings stay within a few MiB. The bound is several times that, and it
    keeps what the load holds in the game's process (the bytes and the values parsed from them) to tens of MiB. */
inline constexpr std::size_t maximumSessionFileBytes = 16 * 1024 * 1024;

/** Property names of a session record. */
namespace sessionKeys
{
    inline const juce::Identifier sessionUrl { "session_url" };
    inline const juce::Identifier currentHrtfId { "current_hrtf_id" };
    inline const juce::Identifier currentImgId { "current_img_id" };
    inline const juce::Identifier currentTessaryId { "current_tessary_id" };
    inline const juce::Identifier currentHpeqId { "current_hpeq_id" };
    inline const juce::Identifier currentPresetEqId { "current_preset_eq_id" };
    inline const juce::Identifier imageInfoIndex { "image_info_index" };
    inline const juce::Identifier downloadUrl { "download_url" };
    inline const juce::Identifier latestReleaseVersion { "latest_release_version" };
    inline const juce::Identifier releaseNotes { "release_notes" };
    inline const juce::Identifier profileInfoImageInfo { "profile_info_image_info" };
} // namespace sessionKeys

/** The file `name` directly in the data folder (the same file the desktop application sees). Creates nothing. */
juce::File getProgramDataFilePath (const juce::String& name);

/** Writes the session file's signature; true when all 8 bytes were written. */
bool writeSessionFileHeader (juce::OutputStream& stream);

/** Reads the session file. One that cannot be read gives the process's last-good copy (which is written back at
    once) or, without one, a void value that holds no sessions: a missing, unsigned or unparsable file (text that is
    not valid UTF-8 or holds a number the JSON parser cannot hold counts as unparsable), a file larger than
    maximumSessionFileBytes, and anything else that stands at its name (a folder, a link, a named pipe, a device,
    a socket: see readDataFolderFile), which is neither followed nor waited on. */
juce::var loadSessionFile (const juce::File& path);

/** Writes `data` (void becomes an empty object, in the caller's variable too) to a temporary file beside `path`,
    flushes it to disk and renames it over the old file, so a failed or interrupted save leaves the old file whole.
    The file is readable by its owner alone: its session keys are the service's credentials. Then deletes the
    temporary files of interrupted saves older than temporaryFileGracePeriod. Failures are not reported; the
    last-good copy follows only a complete save. */
void saveSessionFile (const juce::File& path, juce::var& data);

/** Loads the session file, lets `change` edit the root and saves it, all under the session-file lock, so that
    concurrent writers in this and other processes each see the others' saved changes. Returns the saved root, or
    nothing (and `change` is not called) when the lock could not be had in time: the file stays as it was. */
std::optional<juce::var> modifySessionFile (const std::function<void (juce::var& root)>& change);

/** A deep copy of the last content this process read or wrote; void before the first. */
juce::var getLastGoodSessionData();

/** Forgets the last-good copy, as if the module had just been loaded. */
void clearLastGoodSessionData();

/** Code 0 and the name of the index-th stored session, or code -1 and an empty key. */
SessionResult getStoredSessionId (const juce::var& root, int index);

/** The key of the first stored session, whole (the result record of getStoredSessionId cuts it); empty when none. */
juce::String getFirstStoredSessionKey (const juce::var& root);

/** The number of stored sessions; 0 when the root is not an object. */
int getStoredSessionCount (const juce::var& root);

/** The session object stored under `key`; null when there is none or it is not an object. */
juce::DynamicObject* getSession (const juce::var& root, const juce::String& key);

/** Sets the session's "session_url", adding the session (and turning a void root into an object) when needed.
    A root of another kind is left alone. Returns the session, or null when nothing was set. */
juce::DynamicObject* setStoredSessionUrl (juce::var& root, const juce::String& key, const juce::String& url);

juce::String getStoredHrtfId (const juce::var& root, const juce::String& key);
juce::String getStoredSessionUrl (const juce::var& root, const juce::String& key);
juce::String getSessionHrtfId (const juce::DynamicObject* session);
juce::String getSessionUrl (const juce::DynamicObject* session);

juce::String getSessionString (const juce::DynamicObject* session, const juce::Identifier& name);
/** The property as an int; `defaultValue` when it is missing or is no number that fits an int. */
int getSessionInt (const juce::DynamicObject* session, const juce::Identifier& name, int defaultValue);
juce::var getSessionArray (const juce::DynamicObject* session, const juce::Identifier& name);
void setSessionString (juce::DynamicObject* session, const juce::Identifier& name, const juce::String& value);
void setSessionInt (juce::DynamicObject* session, const juce::Identifier& name, int value);
void setSessionArray (juce::DynamicObject* session, const juce::Identifier& name, const juce::var& value);

/** Copies `text` into a fixed field of `capacity` bytes, cut at a UTF-8 character boundary, zero-terminated. */
void copyUtf8Field (const juce::String& text, char* destination, size_t capacity);

/** A result with the given code and key and an empty request reference. */
SessionResult makeSessionResult (int code, const juce::String& key);
} // namespace tessary::library
