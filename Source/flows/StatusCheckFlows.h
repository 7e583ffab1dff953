#pragma once

#include "flows/ServiceResultCode.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace tessary
{
/** What the detached software-update worker of refreshFromStatusCheck applies. */
struct SoftwareUpdateReplyJob
{
    juce::ValueTree appState;
    juce::var reply;
};

/** Posts a status check with the session and current-profile ids of `appState`, its interface language and
    the four sub-requests switched as given. Writes nothing. Blocks the caller up to the request time-out.
    Returns the reply, void when none came. */
juce::var runStatusCheck (juce::ValueTree appState, bool tessaryUpdate, bool softwareUpdate, bool userHrtfInfo,
                          bool inAppMessages);

/** Applies the software-update part of `reply` (applySoftwareUpdateInfo) on a detached worker that
    waitForFlowWorkers waits for; it downloads the release notes, which nothing else waits on. Any thread. */
void startSoftwareUpdateApplier (juce::ValueTree appState, juce::var reply);

/** Applies a status-check reply to `appState`; when `reply` reads as an empty text it first runs a status check
    with all four sub-requests. The software-update part is applied on a detached worker (see
    waitForFlowWorkers); the tessary update, user HRTF information and in-app messages on the calling thread,
    in this order. Blocks the caller for the request. */
void refreshFromStatusCheck (juce::ValueTree appState, juce::var reply);

/** True when the library's version text differs from the application's. */
bool isLibraryVersionOutOfSync();

/** Only when isLibraryVersionOutOfSync(): a status check with the software-update sub-request alone, sending
    the older of the two versions (compared numerically part by part), applied with applySoftwareUpdateInfo.
    Blocks the caller. */
void checkSoftwareUpdate (juce::ValueTree appState);

/** checkSoftwareUpdate for the given library and application versions; sends nothing when they are equal. */
void checkSoftwareUpdate (juce::ValueTree appState, const juce::String& libraryVersion,
                          const juce::String& applicationVersionText);

/** Makes sure "OnboardSessionID" names a session: the first stored session, else a new onboarding through the
    library. ServiceResultCode::Ok, or NoReply with `appState` unchanged. Blocks the caller. */
int obtainOnboardSessionId (juce::ValueTree appState);

/** Store the chosen headphone-EQ / preset-EQ id in the session file for the game side. */
void saveHpeqIdToSession (std::uint64_t id);
void savePresetEqIdToSession (std::uint64_t id);
} // namespace tessary
