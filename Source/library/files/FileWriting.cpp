#include "library/files/FileWriting.h"

#include "platform/system/FileCreation.h"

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

juce::String temporaryNamePrefix (const juce::File& target)
{
    return "." + target.getFileName() + ".part";
}
} // namespace

bool writeNewFile (const juce::File& file, const juce::MemoryBlock& block, bool ownerOnly)
{
    return platform::writeNewFile (toPath (file),
                                   { static_cast<const std::byte*> (block.getData()), block.getSize() },
                                   ownerOnly);
}

bool replaceFileAtomically (const juce::File& target, const juce::MemoryBlock& block, bool ownerOnly)
{
    if (target.isDirectory() || ! target.getParentDirectory().createDirectory().wasOk())
        return false;

    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto temporary = target.getSiblingFile (temporaryNamePrefix (target)
                                                      + juce::String::toHexString ((int) randomNameNumber()));

        if (temporary.exists())
            continue;

        if (! writeNewFile (temporary, block, ownerOnly))
            return false;

        std::error_code error;
        std::filesystem::rename (toPath (temporary), toPath (target), error);

        if (! error)
            return true;

        temporary.deleteFile();
        return false;
    }

    return false;
}

void deleteStaleTemporaryFilesOf (const juce::File& target, std::chrono::milliseconds gracePeriod)
{
    const auto cutoff = juce::Time::getCurrentTime()
                        - juce::RelativeTime::milliseconds ((juce::int64) gracePeriod.count());
    const auto pattern = temporaryNamePrefix (target) + "*";

    for (const auto& entry : juce::RangedDirectoryIterator (target.getParentDirectory(), false, pattern,
                                                            juce::File::findFiles))
        if (entry.getModificationTime() <= cutoff)
            entry.getFile().deleteFile();
}

std::int32_t randomNameNumber()
{
    thread_local std::mt19937 generator { std::random_device {}() };
    return static_cast<std::int32_t> (generator());
}
} // namespace tessary::library
