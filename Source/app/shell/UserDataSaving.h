#pragma once

#include "state/UserDataFile.h"

namespace tessary
{
/** Makes sure the game-side library's session file exists: nothing when it does; otherwise an onboarding
    session through the library for "OnboardSessionID" (or, when that is empty, through
    obtainOnboardSessionId). May wait for the web service; never call it holding the state lock. */
void ensureSessionFile (juce::ValueTree appState);

/** The user-data file of normal running: each save first makes sure the session file exists; the problems of its
    loads and saves are told on standard error. */
UserDataFile makeUserDataFile();

/** The user-data file of the save at shutdown: it does no network work, so with the session file missing it
    saves without creating one, and quitting never waits for the web service. Its problems are told too. */
UserDataFile makeShutdownUserDataFile();
} // namespace tessary
