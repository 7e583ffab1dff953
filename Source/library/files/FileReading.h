// Reads of the library's own files in the data folder, where anyone who can write there may put anything.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessary::library
{
/** The whole of `file` when it is a plain file of at most `maxBytes` bytes, read through the platform's one reader
    (platform::readPlainFile); nothing when anything else stands there (missing, a folder, a link, which is not
    followed, a named pipe, which is not waited on, a device, a socket), it cannot be read, or it is larger. A file of
    any owner is read, as the application reads the same folder. Any thread. */
std::optional<std::string> readDataFolderFile (const juce::File& file, std::size_t maxBytes);

/** True when `file` is a plain file, taken as readDataFolderFile() takes it, whose first bytes are `signature`.
    Reads no more than its first piece, whatever its size. */
bool dataFolderFileStartsWith (const juce::File& file, std::span<const std::uint8_t> signature);

/** True when `content` starts with `signature`. */
bool startsWithSignature (std::string_view content, std::span<const std::uint8_t> signature);
} // namespace tessary::library
