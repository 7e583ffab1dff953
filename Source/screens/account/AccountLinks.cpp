#include "screens/account/AccountLinks.h"

#include "state/AppKeys.h"
#include "state/StateLock.h"

namespace tessary
{
juce::String buildHelpSupportURL (const juce::ValueTree& appState, const juce::String& applicationVersion)
{
    juce::String sessionId, hrtfId;
    {
        const ScopedStateLock lock;
        sessionId = appState[AppStateKeys::OnboardSessionID].toString();
        hrtfId = appState[AppStateKeys::CurrentHRTFID].toString();
    }

    // The help page reads "user_id" with its blank as it stands; the user is known by the session id.
    return juce::String (helpSupportPageAddress) + "product_name=" + "TessaryBVCppLibrary" + "&product_version="
           + applicationVersion + "&client_name=" + "northgale_desktop_app" + "&onboard_session_id=" + sessionId
           + "&user_id= " + "&hrtf_id=" + hrtfId;
}

InAppLinkTarget getInAppLinkTarget (const juce::String& link)
{
    if (link == "app.qr")
        return InAppLinkTarget::qrWindow;
    if (link == "app.settingsAccount")
        return InAppLinkTarget::accountScreen;
    if (link == "app.settingsManageProfiles")
        return InAppLinkTarget::manageProfiles;
    if (link == "app.success")
        return InAppLinkTarget::confirmation;
    return InAppLinkTarget::webPage;
}
} // namespace tessary
