/*
 * Joins the machine-wide application-data directory with the fixed relative folder on each call;
 * no path is cached or checked for existence.
 */
#include "core/AppInfo.h"

#include "platform/system/DataFolder.h"

namespace tessary
{
juce::File getProgramDataFolder()
{
    const juce::File root (juce::String (platform::getCommonApplicationDataDirectory().string()));
    return root.getChildFile (dataFolderRelativePath);
}

juce::File getProgramDataFile (const juce::String& name)
{
    return getProgramDataFolder().getChildFile (name);
}
} // namespace tessary
