/*
 * Reads data-folder files through the platform reader, accepting files of any owner. One path
 * takes the whole file up to a limit; the other collects pieces only until it has as many bytes as
 * the signature, then leaves the comparison to the same check that serves content already in
 * memory.
 */
#include "library/files/FileReading.h"

#include "platform/system/FileReading.h"

#include <algorithm>
#include <filesystem>

namespace tessary::library
{
namespace
{
std::filesystem::path toPath (const juce::File& file)
{
    return std::filesystem::path (file.getFullPathName().toStdString());
}
} // namespace

std::optional<std::string> readDataFolderFile (const juce::File& file, std::size_t maxBytes)
{
    return platform::readPlainFile (toPath (file), maxBytes, platform::FileOwner::anyone);
}

bool dataFolderFileStartsWith (const juce::File& file, std::span<const std::uint8_t> signature)
{
    std::string start;
    bool reached = false;

    // The reader reports a stop as a failure: once the signature's length is read, that is what was wanted.
    const bool whole = platform::readPlainFileInPieces (toPath (file), platform::FileOwner::anyone,
                                                        [&] (std::span<const char> piece)
    {
        // `start` never grows past the signature, so the subtraction cannot wrap: for 8 signature
        // bytes, pieces of 5 and 20 add 5 and then 3.
        start.append (piece.data(), std::min (piece.size(), signature.size() - start.size()));
        reached = start.size() == signature.size();
        return ! reached;
    });

    // A file shorter than the signature is read whole without `reached`, and the size check in
    // startsWithSignature then turns it down.
    return (whole || reached) && startsWithSignature (start, signature);
}

bool startsWithSignature (std::string_view content, std::span<const std::uint8_t> signature)
{
    // The size test must come first, because std::equal walks `content` for the signature's full
    // length. The cast matters where char is signed: byte 0x89 would otherwise compare as -119,
    // not 137.
    return content.size() >= signature.size()
           && std::equal (signature.begin(), signature.end(), content.begin(),
                          [] (std::uint8_t expected, char read) { return expected == static_cast<std::uint8_t> (read); });
}
} // namespace tessary::library
