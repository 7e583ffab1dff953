#include "ui/links/ExternalLink.h"

namespace tessary
{
bool isWebAddress (const juce::String& address)
{
    for (const auto* scheme : { "http://", "https://" })
        if (address.startsWithIgnoreCase (scheme))
            return address.length() > juce::String (scheme).length();

    return false;
}

bool isMailAddress (const juce::String& address)
{
    const juce::String scheme ("mailto:");
    return address.startsWithIgnoreCase (scheme) && address.length() > scheme.length();
}
} // namespace tessary
