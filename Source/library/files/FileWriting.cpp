#include "library/files/FileWriting.h"

#include <cstdio>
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
} // namespace

bool createExclusiveFile (const juce::File& file, bool ownerOnly)
{
    // "x" refuses an existing file, so a name that another writer (or an attacker) already holds is never reused.
    std::FILE* handle = std::fopen (file.getFullPathName().toRawUTF8(), "wbx");

    if (handle == nullptr)
        return false;

    std::fclose (handle);

    if (ownerOnly)
    {
        std::error_code error;
        std::filesystem::permissions (toPath (file),
                                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                      std::filesystem::perm_options::replace,
                                      error);

        if (error)
        {
            file.deleteFile();
            return false;
        }
    }

    return true;
}

bool writeNewFile (const juce::File& file, const juce::MemoryBlock& block, bool ownerOnly)
{
    if (! createExclusiveFile (file, ownerOnly))
        return false;

    bool written = false;
    {
        juce::FileOutputStream stream (file, 16384);

        if (stream.openedOk() && stream.getPosition() == 0)
        {
            written = block.getSize() == 0 || stream.write (block.getData(), block.getSize());
            stream.flush(); // flushes to disk as well
            written = written && stream.getStatus().wasOk();
        }
    }

    if (! written)
        file.deleteFile();

    return written;
}

bool replaceFileAtomically (const juce::File& target, const juce::MemoryBlock& block, bool ownerOnly)
{
    if (target.isDirectory() || ! target.getParentDirectory().createDirectory().wasOk())
        return false;

    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".part"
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

std::int32_t randomNameNumber()
{
    thread_local std::mt19937 generator { std::random_device {}() };
    return static_cast<std::int32_t> (generator());
}
} // namespace tessary::library
