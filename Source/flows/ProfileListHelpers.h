#pragma once

#include "state/AppState.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tessary
{
/** True for the in-app web page's view id (8), false for the other screens. */
bool isWelcomeOrWebView (int viewId);

/** True when `profileArray` (the value of "ProfileArray") lists at least one profile. An empty list, which the
    service sends for a new account, means no profiles just as a missing one does. */
bool hasAnyProfile (const juce::var& profileArray);

/** Replaces "ProfileArray" with new objects {"img_id", "name", "hrtf_ids": [texts]} made from `imageInfo`
    (the "image_info" array of a status-check reply; null changes nothing; elements that are not objects are
    skipped). The old array is emptied in place first, so every holder of it sees the change; as a result an
    empty new list is not reported to listeners. Holds the state lock. */
void setProfileArray (juce::ValueTree appState, const juce::Array<juce::var>* imageInfo);

/** The "img_id" of the first profile of "ProfileArray" whose "name" equals `name` exactly; empty when none. */
juce::String getImgIdOfProfileName (juce::ValueTree appState, const juce::String& name);

/** True when `imgId` is not empty and an object of `imageList` (may be null) has that "img_id". */
bool isImgIdInImageList (const juce::String& imgId, const juce::Array<juce::var>* imageList);

/** Every HRTF id named by the profiles of `profileArray` (their "hrtf_ids", as texts), without repeats. */
juce::StringArray getProfileHrtfIds (const juce::var& profileArray);

/** Deletes the stored HRTF files that the profile list no longer names: files directly in the data folder
    whose names were among `previousHrtfIds` (the ids of the list before the last change), are absent from
    the current "ProfileArray", are plain HRTF ids and whose content starts with the HRTF file signature.
    An empty current list deletes nothing, so a reply that loses the profiles cannot wipe the stored files.
    Reads the tree under the state lock; deletes outside it. Returns the number of files deleted. */
int deleteUnreferencedHrtfFiles (juce::ValueTree appState, const juce::StringArray& previousHrtfIds);
} // namespace tessary
