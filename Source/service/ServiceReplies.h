#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace tessary
{
/** The support id shown with error texts: the first four characters of `execId` followed by its last four
    (overlapping for ids of four to seven characters). An id shorter than four characters is returned as it is. */
juce::String makeSupportId (const juce::String& execId);

/** The integer under `key` of a reply object, leniently: a number, or the text of one ("200"), or 0 when
    missing, not a number that fits an int, or `reply` is not an object. */
int getReplyInt (const juce::var& reply, const juce::Identifier& key);

/** True when `reply` is a JSON object (anything else counts as no reply). */
bool isReplyObject (const juce::var& reply);

/** True when `part` is an object with "status_code" 200 and "return_code" 1. */
bool isSuccessPart (const juce::var& part);

/** The text for a refused QR-code request: QR_400, QR_401, QR_403, QR_500_1 (500 with return code 1), or
    ERROR_GENERIC with `supportId`. */
juce::String getQrErrorText (int status, int returnCode, const juce::String& supportId);

/** The texts for refused profile operations. Each writes "TEMP_ShowProfileUpdateErrorButton" of `appState`
    false, then true for the cases whose text offers a refresh button. Any thread (takes the state lock). */
juce::String getRenameErrorText (juce::ValueTree appState, int status, int returnCode, const juce::String& supportId);
juce::String getSelectErrorText (juce::ValueTree appState, int status, int returnCode, const juce::String& supportId);
juce::String getRemoveErrorText (juce::ValueTree appState, int status, int returnCode, const juce::String& supportId);

/** Reads the internet probe page (getInternetProbeUrl). When any text arrives, clears
    "TEMP_NoInternetErrorMessage" and returns true; otherwise writes the RES_FAIL_CONNECTION text there and
    returns false. Blocks for the request; any thread. */
bool checkInternetConnection (juce::ValueTree appState);
} // namespace tessary
