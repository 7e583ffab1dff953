// The exported profile synchronisation: getKavrelData, its asynchronous form and the idle wait before unloading.
// Nothing thrown inside may reach the host, which is a game: each export reports a failure in its own way.
#include "KavrelSpatial.h"

#include "library/api/CText.h"
#include "library/sync/AsyncSync.h"
#include "library/sync/ProfileSync.h"

namespace
{
/** The arguments of a synchronisation; nothing when a text is too long or not valid UTF-8 (null is empty). */
std::optional<tessary::library::SyncArguments> makeArguments (const char* sessionKey, const char* language,
                                                              bool force, HrtfLoadCallback hrtfCb,
                                                              EqIdCallback hpeqCb, EqIdCallback presetEqCb,
                                                              void* user)
{
    const auto key = tessary::library::textFromC (sessionKey);
    const auto lang = tessary::library::textFromC (language);

    if (! key || ! lang)
        return std::nullopt;

    tessary::library::SyncArguments arguments;
    arguments.sessionKey = *key;
    arguments.language = *lang;
    arguments.force = force;
    arguments.hrtfCb = hrtfCb;
    arguments.hpeqCb = hpeqCb;
    arguments.presetEqCb = presetEqCb;
    arguments.user = user;
    return arguments;
}
} // namespace

SessionResult getKavrelData (const char* sessionKey, const char* language, bool force, HrtfLoadCallback hrtfCb,
                             EqIdCallback hpeqCb, EqIdCallback presetEqCb, void* user, int* stage,
                             int64_t* totalBytes, int64_t* remainingBytes, bool* cancel)
{
    // A null pointer means the caller does not want that value; the call then uses a variable of its own.
    int ownStage = 0;
    int64_t ownTotal = 0, ownRemaining = 0;
    bool noCancel = false;
    SessionResult notRun {};
    notRun.code = SyncResultNoResponse;

    try
    {
        auto taken = makeArguments (sessionKey, language, force, hrtfCb, hpeqCb, presetEqCb, user);

        if (! taken)
            return notRun;

        auto& arguments = *taken;
        arguments.stage = stage != nullptr ? stage : &ownStage;
        arguments.totalBytes = totalBytes != nullptr ? totalBytes : &ownTotal;
        arguments.remainingBytes = remainingBytes != nullptr ? remainingBytes : &ownRemaining;
        arguments.cancel = cancel != nullptr ? cancel : &noCancel;
        return tessary::library::runProfileSync (arguments);
    }
    catch (...)
    {
        // Only taking the arguments can fail here; the synchronisation never ran.
        return notRun;
    }
}

void getKavrelDataAsync (const char* sessionKey, const char* language, bool force, HrtfLoadCallback hrtfCb,
                         EqIdCallback hpeqCb, EqIdCallback presetEqCb, void* user, SyncStatusCallback statusCb,
                         void* statusUser, bool* cancel)
{
    try
    {
        auto arguments = makeArguments (sessionKey, language, force, hrtfCb, hpeqCb, presetEqCb, user);

        if (! arguments)
        {
            tessary::library::reportNotStarted (statusCb, statusUser, true);
            return;
        }

        arguments->cancel = cancel;
        tessary::library::startProfileSync (*arguments, statusCb, statusUser);
    }
    catch (...)
    {
        tessary::library::reportNotStarted (statusCb, statusUser, true);
    }
}

int kavrelRunningSyncCount (void)
{
    try
    {
        return tessary::library::getRunningSyncCount();
    }
    catch (...)
    {
        return 0;
    }
}

bool kavrelWaitUntilIdle (int timeoutMs)
{
    try
    {
        return tessary::library::waitUntilSyncsIdle (std::chrono::milliseconds (timeoutMs));
    }
    catch (...)
    {
        return false;
    }
}
