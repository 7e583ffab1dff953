#pragma once

#include <juce_core/juce_core.h>

namespace tessary
{
/** The name the application reports to the framework, the single-instance lock and the tray tooltip. */
inline constexpr const char* applicationName = "Tessary Brevanko ZORVA Edition";

/** The version of the application and of the library; sent with every service request. */
inline constexpr const char* applicationVersion = "2.3.0.7";

/** The folder, relative to the machine-wide application-data location, that holds every file of the system. */
inline constexpr const char* dataFolderRelativePath = "Kavrel/Tessary Brevanko ZORVA Edition";

/** The embedded browser's profile (cookies, storage, cache) inside the data folder; start-up deletes it. */
inline constexpr const char* browserProfileFolderName = "EBWebView";

/** The data folder itself. Nothing is created. */
juce::File getProgramDataFolder();

/** The file `name` directly in the data folder. Neither the folder nor the file is created. */
juce::File getProgramDataFile (const juce::String& name);
} // namespace tessary
