/*
 * Reads what identifies the user and session in a request out of the state tree, and turns
 * fixed-size library text into strings.
 */
#include "flows/RequestIdentity.h"

#include "state/AppKeys.h"
#include "state/StateLock.h"

#include <cstring>

namespace tessary
{
void copyRequestIdentity (const juce::ValueTree& appState, ServiceRequestContext& context)
{
    // One lock spans all reads, so the ids cannot mix an old and a new profile.
    const ScopedStateLock lock;
    setRequestLanguage (appState, context);
    context.onboard_session_id = appState[AppStateKeys::OnboardSessionID].toString();
    context.current_img_id = appState[AppStateKeys::CurrentHRTFImageID].toString();
    context.current_tessary_id = appState[AppStateKeys::CurrentHRTFTessaryID].toString();
    context.current_hrtf_id = appState[AppStateKeys::CurrentHRTFID].toString();
}

juce::String getRequestLanguage (const juce::ValueTree& appState)
{
    ServiceRequestContext context;
    const ScopedStateLock lock;
    setRequestLanguage (appState, context);
    return context.user_language;
}

juce::String getOnboardSessionId (const juce::ValueTree& appState)
{
    const ScopedStateLock lock;
    return appState[AppStateKeys::OnboardSessionID].toString();
}

juce::String fromFixedText (const char* text, size_t capacity)
{
    // strnlen stops at capacity, so a full field without a closing zero is not read past its end.
    return juce::String::fromUTF8 (text, static_cast<int> (strnlen (text, capacity)));
}
} // namespace tessary
