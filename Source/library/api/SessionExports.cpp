// The exported session queries, EQ-id savers and launchers.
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
} // namespace

int getLocalSessionIDCount (void)
{
    return tessary::library::countStoredSessions();
}

SessionResult getLocalSessionID (int index)
{
    return tessary::library::findStoredSessionId (index);
}

LocalSessionInfo getLocalSessionInfo (const char* sessionKey)
{
    return tessary::library::findSessionInfo (fromC (sessionKey));
}

LocalSessionInfo2* getLocalSessionInfo2 (const char* sessionKey)
{
    return tessary::library::makeSessionInfo2 (fromC (sessionKey));
}

void freeLocalSessionInfo2 (LocalSessionInfo2* info)
{
    tessary::library::releaseSessionInfo2 (info);
}

void saveCurrHpeqId (size_t id)
{
    tessary::library::saveIdInFirstSession (tessary::library::sessionKeys::currentHpeqId, id);
}

void saveCurrPresetEqId (size_t id)
{
    tessary::library::saveIdInFirstSession (tessary::library::sessionKeys::currentPresetEqId, id);
}

const char* getKavrelWebAppURL (const char* sessionKey, const char* language)
{
    // One text per thread: each caller's pointer stays valid until its own next call.
    thread_local std::string webAppUrl;
    webAppUrl = tessary::library::getWebAppUrl (fromC (sessionKey), fromC (language)).toStdString();
    return webAppUrl.c_str();
}

bool launchKavrelWebApp (const char* sessionKey, const char* language)
{
    return tessary::library::launchWebApp (fromC (sessionKey), fromC (language));
}

bool launchKavrelBrevankoApp (void)
{
    return tessary::library::launchBrevankoApp();
}
