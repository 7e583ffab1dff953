#include "screens/account/AccountLinks.h"

#include "state/AppKeys.h"
#include "state/StateLock.h"

#include <utility>

namespace tessary
{
namespace
{
/** `value` ready to stand in a link's query: every byte of its UTF-8 percent-encoded except the unreserved
    characters of RFC 3986 (letters, digits, "-._~"; round brackets are none of them). */
juce::String percentEncoded (const juce::String& value)
{
    return juce::URL::addEscapeChars (value, true, false);
}
} // namespace

juce::String buildHelpSupportURL (const juce::ValueTree& appState, const juce::String& applicationVersion)
{
    juce::String sessionId, hrtfId;
    {
        const ScopedStateLock lock;
        sessionId = appState[AppStateKeys::OnboardSessionID].toString();
        hrtfId = appState[AppStateKeys::CurrentHRTFID].toString();
    }

    // The user is known to the help page by the session id; the user id stays empty.
    const std::pair<const char*, juce::String> parameters[] = {
        { "product_name", "TessaryBVCppLibrary" }, { "product_version", applicationVersion },
        { "client_name", "northgale_desktop_app" }, { "onboard_session_id", sessionId },
        { "user_id", {} },                           { "hrtf_id", hrtfId },
    };

    juce::StringArray query;
    for (const auto& [name, value] : parameters)
        query.add (juce::String (name) + "=" + percentEncoded (value));

    return helpSupportPageAddress + query.joinIntoString ("&");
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
