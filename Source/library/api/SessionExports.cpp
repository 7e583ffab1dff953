// The exported session queries, EQ-id savers and launchers. Nothing thrown inside may reach the host: each export
// then answers as it does for a missing session file, or reports that nothing was done.
#include "KavrelSpatial.h"

#include "library/queries/Launchers.h"
#include "library/queries/SessionQueries.h"
#include "library/session/SessionFile.h"

namespace
{
juce::String fromC (const char* text)
{
    return juce::String::fromUTF8 (text != nullptr ? text : "");
}

/** The result of `query`, or `fallback` when it throws. */
template <typename Result, typename Query>
Result guarded (Result fallback, Query&& query) noexcept
{
    try
    {
        return query();
    }
    catch (...)
    {
        return fallback;
    }
}

template <typename Action>
void guarded (Action&& action) noexcept
{
    try
    {
        action();
    }
    catch (...)
    {
    }
}

SessionResult noSession()
{
    SessionResult result {};
    result.code = -1;
    return result;
}

LocalSessionInfo noSessionInfo()
{
    LocalSessionInfo info {};
    info.status = -1;
    return info;
}
} // namespace

int getLocalSessionIDCount (void)
{
    return guarded (0, [] { return tessary::library::countStoredSessions(); });
}

SessionResult getLocalSessionID (int index)
{
    return guarded (noSession(), [index] { return tessary::library::findStoredSessionId (index); });
}

LocalSessionInfo getLocalSessionInfo (const char* sessionKey)
{
    return guarded (noSessionInfo(), [sessionKey] { return tessary::library::findSessionInfo (fromC (sessionKey)); });
}

LocalSessionInfo2* getLocalSessionInfo2 (const char* sessionKey)
{
    return guarded<LocalSessionInfo2*> (nullptr, [sessionKey] { return tessary::library::makeSessionInfo2 (fromC (sessionKey)); });
}

void freeLocalSessionInfo2 (LocalSessionInfo2* info)
{
    guarded ([info] { tessary::library::releaseSessionInfo2 (info); });
}

void saveCurrHpeqId (size_t id)
{
    guarded ([id] { tessary::library::saveIdInFirstSession (tessary::library::sessionKeys::currentHpeqId, id); });
}

void saveCurrPresetEqId (size_t id)
{
    guarded ([id] { tessary::library::saveIdInFirstSession (tessary::library::sessionKeys::currentPresetEqId, id); });
}

const char* getKavrelWebAppURL (const char* sessionKey, const char* language)
{
    // One text per thread: each caller's pointer stays valid until its own next call.
    thread_local std::string webAppUrl;

    guarded ([&]
    {
        webAppUrl.clear();
        webAppUrl = tessary::library::getWebAppUrl (fromC (sessionKey), fromC (language)).toStdString();
    });

    return webAppUrl.c_str();
}

bool launchKavrelWebApp (const char* sessionKey, const char* language)
{
    return guarded (false, [&] { return tessary::library::launchWebApp (fromC (sessionKey), fromC (language)); });
}

bool launchKavrelBrevankoApp (void)
{
    return guarded (false, [] { return tessary::library::launchBrevankoApp(); });
}
