/*
 * Finds the web-app address of a session, opens it in the browser, and starts the desktop
 * application. An address flows from the service's reply, or failing that from the session file,
 * through getWebAppUrl to the launcher.
 */
#include "library/queries/Launchers.h"

#include "library/requests/LibraryRequests.h"
#include "library/session/SessionFile.h"
#include "platform/system/BrowserOpener.h"
#include "platform/system/ProcessLauncher.h"
#include "platform/system/Settings.h"

namespace tessary::library
{
juce::String getWebAppUrl (const juce::String& sessionKey, const juce::String& language)
{
    // Read before the request, so the fallback is what the file held before this call changes it.
    auto url = getStoredSessionUrl (loadSessionFile (getProgramDataFilePath (sessionFileName)), sessionKey);
    const auto reply = sendOnboardingRequest (sessionKey, language);
    const auto& info = reply.session_url_info;

    // Only an address the browser may be given replaces the stored marker.
    if (info.session_url.isNotEmpty() && isAllowedServiceAddress (info.session_url))
    {
        url = info.session_url;

        // Without a session id the marker could not be found again under any key: nothing is recorded.
        if (info.onboard_session_id.isNotEmpty())
            modifySessionFile ([&] (juce::var& root)
            {
                // Recorded under the id from the reply, not under `sessionKey`; the file receives
                // this fixed text, never the address.
                setStoredSessionUrl (root, info.onboard_session_id, "redacted_1");
            });
    }

    return url;
}

bool launchWebApp (const juce::String& sessionKey, const juce::String& language)
{
    const auto url = getWebAppUrl (sessionKey, language);
    // Checked again because the stored fallback leaves getWebAppUrl without having passed this
    // test.
    return isAllowedServiceAddress (url) && platform::openInBrowser (url.toStdString());
}

bool launchBrevankoApp()
{
    const auto installPath = platform::readSetting ("InstallPath");

    if (installPath.empty())
        return false;

    const auto executable = juce::File (juce::String (installPath)).getChildFile (desktopApplicationFileName);

    // A folder of that name does not count as the executable.
    if (! executable.existsAsFile())
        return false;

    return platform::launchDetached (executable.getFullPathName().toStdString(), {});
}
} // namespace tessary::library
