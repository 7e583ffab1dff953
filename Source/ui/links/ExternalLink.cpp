#include "ui/links/ExternalLink.h"

#include "platform/BrowserOpener.h"

namespace tessary
{
bool isWebAddress (const juce::String& address)
{
    for (const auto* scheme : { "http://", "https://" })
        if (address.startsWithIgnoreCase (scheme))
            return address.length() > juce::String (scheme).length();

    return false;
}

bool openExternalLink (const juce::String& address)
{
    return isWebAddress (address) && platform::openInBrowser (address.toStdString());
}
} // namespace tessary
