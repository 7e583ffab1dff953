#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <map>

namespace tessary
{
/** Extra query parameters of buildWebLink, name -> value, in name order. */
using WebLinkParams = std::map<juce::String, juce::String>;

/** `url` with the application's query parameters appended ("client_name", "product_name", "product_version",
    "onboard_session_id" from `appState`, then each of `parameters` whose name is not already there), values
    escaped for a query. A `url` that already has a query ("?") comes back unchanged. */
juce::String buildWebLink (const juce::String& url, juce::ValueTree appState, const WebLinkParams& parameters = {});
} // namespace tessary
