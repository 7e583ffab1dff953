// The exported session queries, EQ-id savers and launchers. Nothing thrown inside may reach the host: each export
// then answers as it does for a missing session file, or reports that nothing was done.
#include "KavrelSpatial.h"

#include "library/queries/Launchers.h"
#include "library/queries/SessionQueries.h"
#include "library/api/CText.h"
#include "library/session/SessionFile.h"

namespace
{
using tessary::library::textFromC;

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
    return guarded (noSessionInfo(), [sessionKey]
    {
        const auto key = textFromC (sessionKey);
        return key ? tessary::library::findSessionInfo (*key) : noSessionInfo();
    });
}

LocalSessionInfo2* getLocalSessionInfo2 (const char* sessionKey)
{
    return guarded<LocalSessionInfo2*> (nullptr, [sessionKey]
    {
        const auto key = textFromC (sessionKey);
        return key ? tessary::library::makeSessionInfo2 (*key) : nullptr;
    });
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
        const auto key = textFromC (sessionKey);
        const auto lang = textFromC (language);

        if (key && lang)
            webAppUrl = tessary::library::getWebAppUrl (*key, *lang).toStdString();
    });

    return webAppUrl.c_str();
}

bool launchKavrelWebApp (const char* sessionKey, const char* language)
{
    return guarded (false, [&]
    {
        const auto key = textFromC (sessionKey);
        const auto lang = textFromC (language);
        return key && lang && tessary::library::launchWebApp (*key, *lang);
    });
}

bool launchKavrelBrevankoApp (void)
{
    return guarded (false, [] { return tessary::library::launchBrevankoApp(); });
}
