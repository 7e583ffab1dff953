/*
 * Matches an address against the two web schemes and hands it to the platform's browser opener
 * only when it passes.
 */
#include "core/ExternalLinks.h"

#include "platform/BrowserOpener.h"

#include <cstring>

namespace tessary
{
bool isWebAddress (const juce::String& address)
{
    const auto trimmed = address.trim();

    if (trimmed != address || trimmed.containsAnyOf (" \t\r\n"))
        return false;

    for (const auto* scheme : { "https://", "http://" })
        if (trimmed.startsWithIgnoreCase (scheme))
            return trimmed.length() > (int) std::strlen (scheme);

    return false;
}

bool openExternalLink (const juce::String& address)
{
    return isWebAddress (address) && platform::openInBrowser (address.toStdString());
}
} // namespace tessary
