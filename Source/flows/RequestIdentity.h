#pragma once

#include "service/ServiceRequestContext.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tessary
{
/** Fills the request language and the session and current-profile ids of `context` from `appState`, all
    read in one go under the state lock. */
void copyRequestIdentity (const juce::ValueTree& appState, ServiceRequestContext& context);

/** The request language of `appState` ("en", "ja", "es", "de" or "fr"). */
juce::String getRequestLanguage (const juce::ValueTree& appState);

/** "OnboardSessionID" as text (the default -1 reads "-1"). */
juce::String getOnboardSessionId (const juce::ValueTree& appState);

/** The UTF-8 text in a fixed-size field of a library record, up to its first zero or the field's end. */
juce::String fromFixedText (const char* text, size_t capacity);
} // namespace tessary
