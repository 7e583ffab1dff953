// The web-app address of a session and the launchers of the browser and the desktop application.
#pragma once

#include <juce_core/juce_core.h>

namespace tessary::library
{
/** The desktop application's executable, in the folder named by the "InstallPath" setting. */
inline constexpr const char* desktopApplicationFileName = "Tessary Brevanko ZORVA Edition";

/** Asks the service for a fresh web-app address for the session (an empty language sends the system's) and
    records that it was handed out. Without a usable reply: the session's stored marker, or empty. */
juce::String getWebAppUrl (const juce::String& sessionKey, const juce::String& language);

/** Opens getWebAppUrl in the default browser when it is an address the browser may be given. */
bool launchWebApp (const juce::String& sessionKey, const juce::String& language);

/** Starts the desktop application without waiting; false when it is not installed or could not be started. */
bool launchBrevankoApp();
} // namespace tessary::library
