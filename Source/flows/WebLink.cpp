/*
 * Turns a bare address into a link with a query: the application's own four pairs come first, the
 * caller's extra ones follow, and all are escaped and joined at the end.
 */
#include "flows/WebLink.h"

#include "core/AppInfo.h"
#include "flows/RequestIdentity.h"
#include "service/AppRequestContext.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tessary
{
juce::String buildWebLink (const juce::String& url, juce::ValueTree appState, const WebLinkParams& parameters)
{
    // The caller's `parameters` are left out too in this case, even when the "?" is the last
    // character.
    if (url.containsChar ('?'))
        return url;

    std::vector<std::pair<juce::String, juce::String>> query {
        { "client_name", appClientName },
        { "product_name", serviceProductName },
        { "product_version", applicationVersion },
        { "onboard_session_id", getOnboardSessionId (appState) },
    };

    for (const auto& [name, value] : parameters)
    {
        // The application's own pairs win: a "client_name" in `parameters` is dropped, not sent
        // twice.
        const bool present = std::any_of (query.begin(), query.end(), [&name = name] (const auto& entry) {
            return entry.first == name;
        });
        if (! present)
            query.emplace_back (name, value);
    }

    // Values such as a discount code come from the service; escaped, they can never add parameters of their own.
    juce::StringArray pairs;
    for (const auto& [name, value] : query)
        pairs.add (juce::URL::addEscapeChars (name, true) + "=" + juce::URL::addEscapeChars (value, true));
    return url + "?" + pairs.joinIntoString ("&");
}
} // namespace tessary
