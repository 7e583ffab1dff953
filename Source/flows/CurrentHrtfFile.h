#pragma once

#include "flows/ServiceResultCode.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace tessary
{
/** Makes sure the HRTF file named by "CurrentHRTFID" is stored: when it is missing (or the id is not a plain
    file name) runs the library's forced synchronisation for "OnboardSessionID" and reports its outcome:
    Ok, Offline, NoProfile, NoPullsLeft, HrtfFetchFailed or HrtfStoreFailed, with the error texts the screens
    show. Blocks the caller for the whole synchronisation and download. */
int ensureCurrentHrtfFile (juce::ValueTree appState);

/** The outcome of a synchronisation result `code` with support id `requestRef` and the allowance in
    "UserPullsLeft": empties "TEMP_SupportID", writes the error texts and returns the ServiceResultCode.
    Holds the state lock. */
int applySyncResult (juce::ValueTree appState, std::int32_t code, const juce::String& requestRef);

/** Copies the current profile ids and the profile list of the stored session of "OnboardSessionID" into
    `appState`; nothing when there is no such session. */
void loadLocalSessionIntoState (juce::ValueTree appState);
} // namespace tessary
