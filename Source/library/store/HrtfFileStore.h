// The personal HRTF files: one per HRTF id in the data folder, encrypted at rest with a machine-derived key.
#pragma once

#include "library/session/SessionFile.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tessary::library
{
inline constexpr FileSignature hrtfFileHeader { 0xE3, 0xBD, 0xF0, 0x02, 0x01, 0x01, 0x00, 0x00 };

/** The largest HRTF file accepted from the service, announced or received: 64 MiB. */
inline constexpr std::int64_t maximumHrtfBytes = 64 * 1024 * 1024;

/** What encryptData puts around the ciphertext, which is as long as the plaintext: a 12-byte nonce before it and
    a 16-byte tag after it. */
inline constexpr std::size_t hrtfSealBytes = 12 + 16;

/** The largest stored HRTF file: the largest HRTF accepted, sealed, behind its signature. A larger one is no file
    that storeHrtfFile wrote, and it is not read. */
inline constexpr std::size_t maximumHrtfFileBytes = (std::size_t) maximumHrtfBytes + hrtfSealBytes
                                                    + hrtfFileHeader.size();

/** True when the service's HRTF id may be used as a file name: 1 to 128 characters of [A-Za-z0-9._-], not starting
    with "." (hidden files: partial writes) or "temp_" (the clean-up would delete it), and not the
    name of one of the system's own files. */
bool isPlainHrtfId (const juce::String& hrtfId);

/** The HRTF file named by `hrtfId` in the data folder; nothing for an id that is not a plain name. */
std::optional<juce::File> getHrtfFilePath (const juce::String& hrtfId);

/** True when a plain file stands at `path` (see readDataFolderFile: a link is not followed, a named pipe not
    waited on) and starts with `signature`; the rest is not examined, so its size is not either. */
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
    opens is handed over as it is (the loader judges it). A missing, unreadable or empty file, one larger than
    maximumHrtfFileBytes, and anything else at `path` (see readDataFolderFile) write nothing and report not
    written. */
HrtfTempCopy makeHrtfTempCopy (const juce::File& path);
} // namespace tessary::library
