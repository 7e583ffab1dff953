/*
 * Builds the user-data file object for normal running and the one for shutdown. Both work on the
 * default file and report problems the same way; they differ in the function handed to the
 * constructor, which is ensureSessionFile for normal running and empty for shutdown.
 */
#include "app/shell/UserDataSaving.h"

#include "core/AppInfo.h"
#include "flows/StatusCheckFlows.h"
#include "library/session/SessionFile.h"
#include "service/ServiceRequestContext.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"

#include <KavrelSpatial.h>

#include <iostream>

namespace tessary
{
namespace
{
/** For whoever runs the program: the screens have no place for it. */
void reportUserDataProblem (const juce::String& problem)
{
    std::cerr << applicationName << ": " << problem << "." << std::endl;
}
} // namespace

void ensureSessionFile (juce::ValueTree appState)
{
    if (getProgramDataFile (library::sessionFileName).existsAsFile())
        return;

    ServiceRequestContext context;
    juce::String sessionKey;
    {
        // The lock covers just the reads from the tree. It is released before either library path
        // runs, since those may wait for the network while other threads need the state.
        const ScopedStateLock lock;
        setRequestLanguage (appState, context);
        sessionKey = appState[AppStateKeys::OnboardSessionID].toString();
    }

    if (sessionKey.isEmpty())
    {
        obtainOnboardSessionId (appState);
        return;
    }

    // The call takes these by address; nothing here reads them back, and cancel stays false on
    // this side.
    int stage = SyncStageStarted;
    std::int64_t totalBytes = 0, remainingBytes = 0;
    bool cancel = false;
    getKavrelData (sessionKey.toRawUTF8(), context.user_language.toRawUTF8(), false, nullptr, nullptr, nullptr,
                   nullptr, &stage, &totalBytes, &remainingBytes, &cancel);
}

UserDataFile makeUserDataFile()
{
    UserDataFile file (UserDataFile::getDefaultFile(), ensureSessionFile);
    file.setProblemReport (reportUserDataProblem);
    return file;
}

UserDataFile makeShutdownUserDataFile()
{
    UserDataFile file (UserDataFile::getDefaultFile(), {});
    file.setProblemReport (reportUserDataProblem);
    return file;
}
} // namespace tessary
