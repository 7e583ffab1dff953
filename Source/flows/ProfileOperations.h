#pragma once

#include "flows/ServiceResultCode.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tessary
{
/*  The user's changes to the profiles of the account, each one request to the service. They write the error
    keys the screens show ("TEMP_Profile…ErrorMessage", "TEMP_ErrorStatusCode", "TEMP_ErrorReturnCode",
    "TEMP_SupportID", "TEMP_NoInternetErrorMessage") and leave the profile list to the status check the
    caller runs on success. Every failure writes a text to show, decided from the reply: the one for the
    service's refusal, else the generic one (with the support id of a reply that has one), or the no-internet
    one when no reply came for want of a connection; the caller has none to add. Worker threads; each blocks
    up to the request time-out. */

/** Makes the profile `imgId` the current one. Ok, NoReply or SelectRefused. */
int selectProfile (juce::ValueTree appState, const juce::String& imgId);

/** Renames the profile called `oldName` to `newName`. Ok, NoReply or RenameRefused. */
int renameProfile (juce::ValueTree appState, const juce::String& oldName, const juce::String& newName);

/** Removes the profile `imgId`. Ok, NoReply or RemoveRefused. */
int removeProfile (juce::ValueTree appState, const juce::String& imgId);
} // namespace tessary
