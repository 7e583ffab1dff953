#pragma once

#include "flows/ServiceResultCode.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tessary
{
/*  The appliers of a status-check reply. Each reads only its own part, so one reply may go through all four.
    Each does its downloads and probes first and then writes its keys in one go under the state lock, so a
    listener sees every key of a write sequence in its documented order. Any thread; they block for their
    downloads and probes. */

/** "software_update_info": downloads and reads the five release notes, writes the "SoftwareUpdate…" keys and
    asks for the temp-file clean-up. Ok, or NoReply for a void or non-object reply. */
int applySoftwareUpdateInfo (juce::ValueTree appState, const juce::var& reply);

/** "tessary_update_info" into "TessaryUpdateMessage". Ok or NoReply. */
int applyTessaryUpdateInfo (juce::ValueTree appState, const juce::var& reply);

/** "user_hrtf_info": counters, current profile, "CurrentHRTFName", "TEMP_SelectedProfileDeleted" and
    "ProfileArray"; then deletes the HRTF files of profiles that left the list. Without a reply it runs the
    internet probe. Ok, NoReply or StatusNotOk. */
int applyUserHrtfInfo (juce::ValueTree appState, const juce::var& reply);

/** "in_app_messages_fetch_info" into the in-app message store and "TEMP_inAppMessageQueued". A void or
    non-object reply leaves the store as it is. */
void applyInAppMessagesInfo (juce::ValueTree appState, const juce::var& reply);
} // namespace tessary
