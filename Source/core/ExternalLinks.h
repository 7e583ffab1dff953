#pragma once

#include <juce_core/juce_core.h>

namespace tessary
{
/** True for an address whose scheme is http or https (in any case) and that names something after it.
    Only such addresses leave the application: a link from the service could otherwise name a local file
    or a program handler that the desktop would run. */
bool isWebAddress (const juce::String& address);

/** Opens `address` in the user's default browser when isWebAddress holds; anything else is ignored.
    True once the browser has been asked to open it. Any thread. */
bool openExternalLink (const juce::String& address);
} // namespace tessary
