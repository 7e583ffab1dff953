#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tessary
{
/** Asks the service for the version of the links table; when it differs from "ResourcesVersionURLs" and an
    address is given, downloads the table, applies its version and links and asks for the temp-file clean-up.
    Failures end silently. Blocks the caller. */
void checkResourcesUpdate (juce::ValueTree appState);

/** True when a part of `serviceVersion` differs numerically from the same part of `heldVersion` (a missing
    part counts as 0; only the service version's parts are compared). */
bool resourcesVersionDiffers (const juce::String& serviceVersion, const juce::String& heldVersion);
} // namespace tessary
