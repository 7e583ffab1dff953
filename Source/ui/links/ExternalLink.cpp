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
} // namespace tessary
