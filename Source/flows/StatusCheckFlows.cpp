/*
 * Runs status checks and spreads their replies over the appliers, and obtains the session id those
 * checks send. The state tree links the two halves: obtainOnboardSessionId stores the id there,
 * and copyRequestIdentity reads it for each request. The functions here take no state lock around
 * their network and library calls.
 */
#include "flows/StatusCheckFlows.h"

#include "KavrelSpatial.h"
#include "core/AppInfo.h"
#include "flows/FlowHooks.h"
#include "flows/ReplyHandlers.h"
#include "flows/RequestIdentity.h"
#include "service/AppRequestContext.h"
#include "service/ServiceRequests.h"
#include "service/ServiceTimeouts.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"
#include "update/VersionText.h"


namespace tessary
{
juce::var runStatusCheck (juce::ValueTree appState, bool tessaryUpdate, bool softwareUpdate, bool userHrtfInfo,
                          bool inAppMessages)
{
    AppRequestContext context;
    copyRequestIdentity (appState, context);
    context.tessary_update_check = tessaryUpdate;
    context.software_update_check = softwareUpdate;
    context.user_hrtf_info_fetch = userHrtfInfo;
    context.in_app_messages_fetch = inAppMessages;
    return postStatusCheck (context, getRequestTimeoutMs());
}

void startSoftwareUpdateApplier (juce::ValueTree appState, juce::var reply)
{
    // The job owns its copies of the two handles, so the caller may return at once; both still
    // refer to the same tree and reply object.
    startDetachedFlowWorker ([job = SoftwareUpdateReplyJob { std::move (appState), std::move (reply) }] {
        applySoftwareUpdateInfo (job.appState, job.reply);
    });
}

void refreshFromStatusCheck (juce::ValueTree appState, juce::var reply)
{
    // A void reply and an empty string both read as empty text. If the check brings no reply
    // either, the appliers below get a void one and applyUserHrtfInfo probes the connection.
    if (reply.toString().isEmpty())
        reply = runStatusCheck (appState, true, true, true, true);

    // Started first, so the release-note downloads run beside the appliers below and do not delay
    // them.
    startSoftwareUpdateApplier (appState, reply);

    applyTessaryUpdateInfo (appState, reply);
    applyUserHrtfInfo (appState, reply);
    applyInAppMessagesInfo (appState, reply);
}

bool isLibraryVersionOutOfSync()
{
    // Compares texts, so 1.2 and 1.2.0 count as different.
    return juce::String::fromUTF8 (getLibraryVersion()) != applicationVersion;
}

void checkSoftwareUpdate (juce::ValueTree appState)
{
    checkSoftwareUpdate (appState, juce::String::fromUTF8 (getLibraryVersion()), applicationVersion);
}

// With library 1.9.0 and application 1.10.0 the request carries 1.9.0, since 9 is less than 10.
void checkSoftwareUpdate (juce::ValueTree appState, const juce::String& libraryVersion,
                          const juce::String& applicationVersionText)
{
    if (libraryVersion == applicationVersionText)
        return;

    AppRequestContext context;
    copyRequestIdentity (appState, context);
    // The older side decides which update the service offers; versions compare by number, part by part.
    context.product_version = olderVersionText (libraryVersion, applicationVersionText);
    context.software_update_check = true;
    context.tessary_update_check = false;
    context.user_hrtf_info_fetch = false;
    applySoftwareUpdateInfo (appState, postStatusCheck (context, getRequestTimeoutMs()));
}

int obtainOnboardSessionId (juce::ValueTree appState)
{
    const auto language = getRequestLanguage (appState);

    juce::String key;
    if (getLocalSessionIDCount() > 0)
    {
        const auto stored = getLocalSessionID (0);
        key = fromFixedText (stored.sessionKey, sizeof (stored.sessionKey));
    }
    else
    {
        int stage = 0;
        std::int64_t totalBytes = 0, remainingBytes = 0;
        bool cancel = false;
        const auto result = getKavrelData (nullptr, language.toRawUTF8(), true, nullptr, nullptr, nullptr, nullptr,
                                           &stage, &totalBytes, &remainingBytes, &cancel);
        if (result.code == SyncResultOnboardingStarted)
            key = fromFixedText (result.sessionKey, sizeof (result.sessionKey));
    }

    // Covers both ways: a stored session with an empty key and an onboarding that did not start.
    if (key.isEmpty())
        return ServiceResultCode::NoReply;

    // Taken only now, so the library call above does not keep other users of the tree waiting.
    const ScopedStateLock lock;
    appState.setProperty (AppStateKeys::OnboardSessionID, key, nullptr);
    return ServiceResultCode::Ok;
}

void saveHpeqIdToSession (std::uint64_t id)
{
    saveCurrHpeqId (static_cast<size_t> (id));
}

void savePresetEqIdToSession (std::uint64_t id)
{
    saveCurrPresetEqId (static_cast<size_t> (id));
}
} // namespace tessary
