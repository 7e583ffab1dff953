#include "FuzzSupport.h"

#include "core/AppInfo.h"

#include <cstdlib>

namespace tessary::fuzz
{
namespace
{
struct ScratchFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("tessary-fuzz-", "", false);

    ScratchFolder()
    {
        folder.createDirectory();
        ::setenv ("TESSARY_DATA_ROOT", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScratchFolder() { folder.deleteRecursively(); }
};
} // namespace

const juce::File& getScratchFolder()
{
    static const ScratchFolder scratch;
    return scratch.folder;
}

juce::File getDataFolder()
{
    getScratchFolder();
    const auto folder = getProgramDataFolder();
    folder.createDirectory();
    return folder;
}

void writeInput (const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    file.replaceWithData (data, size);
}
} // namespace tessary::fuzz
