// The personal HRTF files: one per HRTF id in the data folder, encrypted at rest with a machine-derived key.
#pragma once

#include "library/session/SessionFile.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace tessary::library
{
inline constexpr FileSignature hrtfFileHeader { 0xE3, 0xBD, 0xF0, 0x02, 0x01, 0x01, 0x00, 0x00 };

/** True when the service's HRTF id may be used as a file name: 1 to 128 characters of [A-Za-z0-9._-], not starting
    with "." (hidden files: partial writes) or "temp_" (the clean-up would delete it), and not the
    name of one of the system's own files. */
bool isPlainHrtfId (const juce::String& hrtfId);

/** The HRTF file named by `hrtfId` in the data folder; nothing for an id that is not a plain name. */
std::optional<juce::File> getHrtfFilePath (const juce::String& hrtfId);

/** True when a file exists at `path` and starts with `signature`; the body is not examined. */
bool fileHasSignature (const juce::File& path, const FileSignature& signature);

/** The key of the HRTF files and the fallback key for files written under the older identity. */
std::vector<std::uint8_t> getHrtfKey();
std::vector<std::uint8_t> getFallbackHrtfKey();

/** Encrypts `block` with the HRTF key and stores it behind the HRTF signature, replacing the file in one step,
    owner-only. Fails, writing nothing, for an empty block or when encryption fails: no HRTF is kept in the clear. */
bool storeHrtfFile (const juce::File& path, juce::MemoryBlock block);

/** Result of makeHrtfTempCopy. */
struct HrtfTempCopy
{
    bool written = false;
    juce::File path;
};

/** Decrypts the HRTF file at `path` into a new "temp_<number>" file beside it, created exclusively and
    owner-only. A file readable only with the fallback key is stored again under the main key. A file that no key
    opens is handed over as it is (the loader judges it). A missing, unreadable or empty file writes nothing and
    reports not written. */
HrtfTempCopy makeHrtfTempCopy (const juce::File& path);
} // namespace tessary::library
