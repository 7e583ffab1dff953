/*
 * Brings the locally stored HRTF file and the session fields of the application state in line with
 * the library. ensureCurrentHrtfFile returns early when the file exists; otherwise it runs a
 * blocking synchronisation and passes the result to applySyncResult, which turns it into a result
 * code and the error texts in `appState`. loadLocalSessionIntoState goes the other way, copying a
 * stored session into the state. The state lock is taken for short reads and writes, not across
 * the synchronisation.
 */
#include "flows/CurrentHrtfFile.h"

#include "KavrelSpatial.h"
#include "flows/RequestIdentity.h"
#include "library/store/HrtfFileStore.h"
#include "localisation/Localisation.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"

namespace tessary
{
namespace
{
using namespace AppStateKeys;

/** The connection text carries this fixed code in place of a support id when the service failed. */
constexpr const char* serverErrorCode = "5002";

SessionResult synchronise (const juce::String& sessionId, const juce::String& language)
{
    // The library reports stage and byte counts into these locals, which are dropped on return;
    // nothing here sets `cancel`, so the call runs until the library ends it.
    int stage = 0;
    std::int64_t totalBytes = 0, remainingBytes = 0;
    bool cancel = false;
    return getKavrelData (sessionId.toRawUTF8(), language.toRawUTF8(), true, nullptr, nullptr, nullptr, nullptr, &stage,
                          &totalBytes, &remainingBytes, &cancel);
}

juce::String textOrEmpty (const char* text)
{
    return text != nullptr ? juce::String::fromUTF8 (text) : juce::String();
}
} // namespace

int ensureCurrentHrtfFile (juce::ValueTree appState)
{
    juce::String hrtfId;
    {
        // Only the id is copied under the lock, which is released before the file check and the
        // long synchronisation below.
        const ScopedStateLock lock;
        hrtfId = appState[CurrentHRTFID].toString();
    }

    // An id that is not a plain file name never names a stored file, so it cannot point outside the folder.
    if (const auto file = library::getHrtfFilePath (hrtfId); file && file->existsAsFile())
        return ServiceResultCode::Ok;

    const auto sessionId = getOnboardSessionId (appState);
    if (sessionId.isEmpty())
        return ServiceResultCode::HrtfFetchFailed;

    const auto language = getRequestLanguage (appState);
    auto result = synchronise (sessionId, language);
    // Started onboarding earns one more attempt. If the second call gives the same code,
    // applySyncResult has no case for it and its default reports HrtfFetchFailed, unless the
    // allowance is used up.
    if (result.code == SyncResultOnboardingStarted)
        result = synchronise (sessionId, language);

    return applySyncResult (appState, result.code, fromFixedText (result.requestRef, sizeof (result.requestRef)));
}

int applySyncResult (juce::ValueTree appState, std::int32_t code, const juce::String& requestRef)
{
    const ScopedStateLock lock;
    // Emptied before any return, so a support id from an earlier failure does not outlive this
    // outcome.
    appState.setProperty (TEMP_SupportID, juce::String(), nullptr);

    if (code == SyncResultOk)
        return ServiceResultCode::Ok;

    // A used-up allowance outranks the failure code: with 0 pulls left, even SyncResultServerError
    // returns NoPullsLeft. The unknown marker is excluded, so an allowance not yet learned is not
    // taken for an empty one.
    const int pullsLeft = appState[UserPullsLeft];
    if (pullsLeft <= 0 && pullsLeft != AppStateDefaults::userPullsLeftUnknown)
    {
        appState.setProperty (TEMP_UserPullErrorMessage, getLocalisedText (LocalisationKeys::PL_403_3, requestRef), nullptr);
        appState.setProperty (TEMP_SupportID, requestRef, nullptr);
        return ServiceResultCode::NoPullsLeft;
    }

    switch (code)
    {
        case SyncResultServerError:
            appState.setProperty (TEMP_NoInternetErrorCode, serverErrorCode, nullptr);
            appState.setProperty (TEMP_NoInternetErrorMessage,
                                  getLocalisedText (LocalisationKeys::RES_FAIL_CONNECTION, serverErrorCode), nullptr);
            return ServiceResultCode::Offline;
        case SyncResultStoreFailed:
        case SyncResultLoadFailed:
            return ServiceResultCode::HrtfStoreFailed;
        case SyncResultNoProfile:
            appState.setProperty (TEMP_UserPullErrorMessage, getLocalisedText (LocalisationKeys::PC_401_7), nullptr);
            return ServiceResultCode::NoProfile;
        default:
            return ServiceResultCode::HrtfFetchFailed;
    }
}

void loadLocalSessionIntoState (juce::ValueTree appState)
{
    const auto sessionId = getOnboardSessionId (appState);
    if (sessionId.isEmpty())
        return;

    auto* info = getLocalSessionInfo2 (sessionId.toRawUTF8());
    if (info == nullptr)
        return;

    juce::Array<juce::var> profiles;
    // A null image array gives an empty profile list, whatever the count says.
    for (int i = 0; i < info->imageCount && info->images != nullptr; ++i)
    {
        auto profile = makeJsonObject();
        addMember (profile, "img_id", textOrEmpty (info->images[i].imgId));
        addMember (profile, "name", textOrEmpty (info->images[i].name));
        profiles.add (profile);
    }

    {
        // One lock spans all five writes, so a reader that takes it sees ids, index and list from
        // the same session.
        const ScopedStateLock lock;
        appState.setProperty (CurrentHRTFID, textOrEmpty (info->currentHrtfId), nullptr);
        appState.setProperty (CurrentHRTFImageID, textOrEmpty (info->currentImgId), nullptr);
        appState.setProperty (CurrentHRTFTessaryID, textOrEmpty (info->currentTessaryId), nullptr);
        appState.setProperty (CurrentHRTFIndexProfiles, static_cast<int> (info->imageInfoIndex), nullptr);
        appState.setProperty (ProfileArray, profiles, nullptr);
    }
    // Must stay after the last use of `info`; the state holds its own copies of the texts by now.
    freeLocalSessionInfo2 (info);
}
} // namespace tessary
