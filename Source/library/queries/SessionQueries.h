// Session queries and EQ-id saving behind the exported C functions; each loads the session file itself.
#pragma once

#include "library/include/KavrelSpatial.h"

#include <juce_core/juce_core.h>

namespace tessary::library
{
int countStoredSessions();
SessionResult findStoredSessionId (int index);
LocalSessionInfo findSessionInfo (const juce::String& sessionKey);

/** A malloc-allocated record (see LocalSessionInfo2); null when the key has no session. */
LocalSessionInfo2* makeSessionInfo2 (const juce::String& sessionKey);
void releaseSessionInfo2 (LocalSessionInfo2* info);

/** A malloc-allocated UTF-8 copy of `text`, or null when it is empty. */
char* mallocCopyString (const juce::String& text);

/** Stores the decimal text of `id` under `name` in the first stored session and saves the file in every case. */
void saveIdInFirstSession (const juce::Identifier& name, size_t id);
} // namespace tessary::library
