/*
 * Adapts JUCE files and memory blocks to the platform's path and byte-span types, then hands
 * creation, replacement and clean-up to the platform layer. Only replacement prepares the folder
 * first; creating a new file does not.
 */
#include "library/files/FileWriting.h"

#include "platform/system/FileCreation.h"
#include "platform/system/FileReplacement.h"

#include <cstddef>
#include <filesystem>
#include <random>

namespace tessary::library
{
namespace
{
std::filesystem::path toPath (const juce::File& file)
{
    return std::filesystem::path (file.getFullPathName().toStdString());
}

std::span<const std::byte> bytesOf (const juce::MemoryBlock& block)
{
    // Only a view: `block` must outlive every use of the span.
    return { static_cast<const std::byte*> (block.getData()), block.getSize() };
}
} // namespace

bool writeNewFile (const juce::File& file, const juce::MemoryBlock& block, bool ownerOnly)
{
    return platform::writeNewFile (toPath (file), bytesOf (block), ownerOnly);
}

bool replaceFileAtomically (const juce::File& target, const juce::MemoryBlock& block, bool ownerOnly)
{
    // A folder standing at the target's name is refused; an already existing parent counts as
    // success.
    if (target.isDirectory() || ! target.getParentDirectory().createDirectory().wasOk())
        return false;

    return platform::replaceFile (toPath (target), bytesOf (block), ownerOnly);
}

void deleteStaleTemporaryFilesOf (const juce::File& target, std::chrono::milliseconds gracePeriod)
{
    platform::removeStaleTemporaryFiles (toPath (target), gracePeriod);
}

std::int32_t randomNameNumber()
{
    thread_local std::mt19937 generator { std::random_device {}() };
    // Values from 2147483648 up come out negative: 4294967295 becomes -1.
    return static_cast<std::int32_t> (generator());
}
} // namespace tessary::library
