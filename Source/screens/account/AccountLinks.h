#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tessary
{
/** The maker's help page that the account screen's support link opens, with the query it appends to. */
inline constexpr const char* helpSupportPageAddress = "https://support.kavrel.example/pages/help?";

/** The support link: the help page with the product, its version, the client, "OnboardSessionID", an empty
    user id and "CurrentHRTFID", in this order, each value percent-encoded. Reads under the state lock. */
juce::String buildHelpSupportURL (const juce::ValueTree& appState, const juce::String& applicationVersion);

/** Where an in-app message's call to action leads. */
enum class InAppLinkTarget
{
    qrWindow,       // "app.qr"
    accountScreen,  // "app.settingsAccount"
    manageProfiles, // "app.settingsManageProfiles"
    confirmation,   // "app.success"
    webPage         // any other link: the in-app web page or the browser
};

/** The target of a call-to-action link; only the whole link text matches an in-app target. */
InAppLinkTarget getInAppLinkTarget (const juce::String& link);
} // namespace tessary
