/*
 * Harnesses get their files from one scratch folder per process, set up on the first call that
 * needs it, and hand parsed results to checks that abort on invalid UTF-8, which the fuzzer sees
 * as a crash.
 */
#include "FuzzSupport.h"

#include "core/AppInfo.h"
#include "platform/system/TextHelpers.h"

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
    // Built once, on the first call, and destroyed at normal exit; an abort skips the destructor
    // and leaves the folder behind.
    static const ScratchFolder scratch;
    return scratch.folder;
}

juce::File getDataFolder()
{
    // Called for its effect: TESSARY_DATA_ROOT must be set before getProgramDataFolder is asked.
    getScratchFolder();
    const auto folder = getProgramDataFolder();
    folder.createDirectory();
    return folder;
}

void writeInput (const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    file.replaceWithData (data, size);
}

void requireValidUtf8 (const juce::String& text)
{
    if (! platform::isValidUtf8 ({ text.toRawUTF8(), text.getNumBytesAsUTF8() }))
        std::abort();
}

void requireValidTexts (const juce::var& value)
{
    if (value.isString())
        requireValidUtf8 (value.toString());

    if (const auto* array = value.getArray())
        for (const auto& element : *array)
            requireValidTexts (element);

    // Arrays and objects recurse, so texts at any depth are reached.
    if (auto* object = value.getDynamicObject())
    {
        for (const auto& property : object->getProperties())
        {
            requireValidUtf8 (property.name.toString());
            requireValidTexts (property.value);
        }
    }
}
} // namespace tessary::fuzz
