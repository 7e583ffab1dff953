#pragma once

#include <juce_core/juce_core.h>

namespace tessary
{
/** True for an address the browser and the in-app web page may be given: one whose scheme is "http" or
    "https" (any case) and that names something after the "//". Links come from the service and from stored
    tables; any other scheme (a local file, a program handler) could make the desktop start something. */
bool isWebAddress (const juce::String& address);

/** Opens a web address in the user's default browser; anything that is not one is ignored. Returns true
    once the browser has been asked. Any thread. */
bool openExternalLink (const juce::String& address);
} // namespace tessary
