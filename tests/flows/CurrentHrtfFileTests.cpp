/*
 * Exercises the step that makes sure the current profile's HRTF file is on disk, from the early
 * exits through a real exchange with the local service to the mapping of synchronisation results.
 * Tests put keys into the shared app state, run the flow, then compare its result code with the
 * state, the request log and the data folder. Setup writes are heard by the recorder too, so it is
 * cleared just before a call whose writes are checked. Tests that need a session call
 * onboardAndRefresh() first, and those that synchronise again clear the status check times in
 * between.
 */
#include "FlowFixture.h"

#include "KavrelSpatial.h"
#include "flows/CurrentHrtfFile.h"

namespace tessary::test
{
namespace
{
using namespace AppStateKeys;

class CurrentHrtfFileTest : public FlowFixture
{
protected:
    // Looks the id up afresh on each call, so the result follows a change of profile.
    juce::File currentFile() { return getProgramDataFile (get (CurrentHRTFID).toString()); }

    // Makes the pull endpoint answer with the given codes. The fixed exec_id lets a test predict
    // the support id shown to the user.
    void failPull (int status, int returnCode)
    {
        service.fail ({ { "endpoint", "pull-client/v1.1" }, { "mode", "codes" }, { "status_code", status },
                        { "return_code", returnCode }, { "exec_id", execId } });
    }
};

TEST_F (CurrentHrtfFileTest, PresentFileNeedsNothing)
{
    writeHrtfLikeFile ("hrtf-present");
    set (CurrentHRTFID, "hrtf-present");
    // With no pulls left the result must still be Ok: a file already present doesn't depend on the
    // allowance.
    set (UserPullsLeft, 0);
    recorder.clear();
    EXPECT_EQ (ensureCurrentHrtfFile (appState), ServiceResultCode::Ok);
    EXPECT_TRUE (service.requests().isEmpty());
    EXPECT_TRUE (recorder.keys().isEmpty());
}

TEST_F (CurrentHrtfFileTest, WithoutASessionNothingIsTried)
{
    set (OnboardSessionID, "");
    set (CurrentHRTFID, "hrtf-missing");
    recorder.clear();
    EXPECT_EQ (ensureCurrentHrtfFile (appState), ServiceResultCode::HrtfFetchFailed);
    EXPECT_TRUE (service.requests().isEmpty());
    EXPECT_TRUE (recorder.keys().isEmpty());
}

TEST_F (CurrentHrtfFileTest, IdThatIsNoPlainNameCountsAsMissing)
{
    // This file really exists, so a lookup that followed the absolute path below would find it and
    // return Ok. The failure therefore shows that the id itself was turned down.
    const auto outside = juce::File (root.path().string()).getChildFile ("outside");
    ASSERT_TRUE (outside.replaceWithText ("not in the data folder"));
    for (const auto* id : { "../../outside", "", "." })
    {
        set (OnboardSessionID, "");
        set (CurrentHRTFID, juce::String (id));
        EXPECT_EQ (ensureCurrentHrtfFile (appState), ServiceResultCode::HrtfFetchFailed) << "\"" << id << "\"";
    }
    set (CurrentHRTFID, outside.getFullPathName());
    EXPECT_EQ (ensureCurrentHrtfFile (appState), ServiceResultCode::HrtfFetchFailed) << "an absolute path";
}

TEST_F (CurrentHrtfFileTest, MissingFileIsFetchedAndStored)
{
    onboardAndRefresh();
    ASSERT_EQ (static_cast<int> (get (UserPullsLeft)), 20);
    // Guards the test's meaning: with no file beforehand, Ok can only come from a fetch.
    ASSERT_FALSE (currentFile().exists());

    EXPECT_EQ (ensureCurrentHrtfFile (appState), ServiceResultCode::Ok);
    EXPECT_TRUE (library::fileHasSignature (currentFile(), library::hrtfFileHeader));
    EXPECT_EQ (service.requestsTo ("pull-client/v1.1").size(), 1);
    // A successful fetch writes just this one key; the profile keys stay untouched until the local
    // session is loaded.
    EXPECT_EQ (recorder.keys(), juce::StringArray { "TEMP_SupportID" });
    EXPECT_EQ (get (TEMP_SupportID).toString(), "");

    // The stored session now carries the profile; it goes into the state as the library keeps it.
    service.phoneFinishedOnboarding ("Second");
    service.phoneFinishedOnboarding ("Third");
    applyUserHrtfInfo (appState, runStatusCheck (appState, false, false, true, false));
    library::clearStatusCheckTimes();
    // Synchronises again so that the session on disk includes the two profiles added above.
    ASSERT_EQ (ensureCurrentHrtfFile (appState), ServiceResultCode::Ok);

    // A ValueTree reports a property only when its value changes. Setting a value that none of the
    // keys will receive makes each of the five writes visible to the recorder.
    for (const auto* key : { &CurrentHRTFID, &CurrentHRTFImageID, &CurrentHRTFTessaryID, &CurrentHRTFIndexProfiles,
                             &ProfileArray })
        set (*key, "before");
    recorder.clear();
    loadLocalSessionIntoState (appState);
    EXPECT_EQ (recorder.keys().joinIntoString (","),
               "CurrentHRTFID,CurrentHRTFImageID,CurrentHRTFTessaryID,CurrentHRTFIndexProfiles,ProfileArray");
    const auto profiles = get (ProfileArray);
    ASSERT_EQ (profiles.size(), 3);
    // Comparing the JSON text pins the field names and their order, not just the values.
    EXPECT_EQ (juce::JSON::toString (profiles[2], true), R"({"img_id": "img-0003", "name": "Third"})");
    EXPECT_EQ (get (CurrentHRTFID).toString(), "hrtf-0003");
    // The index counts from 0, so the third profile is 2.
    EXPECT_EQ (static_cast<int> (get (CurrentHRTFIndexProfiles)), 2);
}

TEST_F (CurrentHrtfFileTest, EqChoicesReachTheSessionFile)
{
    onboardAndRefresh();
    // The synchronisation comes first so that the session has a record on disk for the two choices
    // to go into.
    ASSERT_EQ (ensureCurrentHrtfFile (appState), ServiceResultCode::Ok);
    saveHpeqIdToSession (17);
    savePresetEqIdToSession (2);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (getProgramDataFile ("qtb_qalo.qlk").loadFileAsData (bytes));
    // The JSON text starts after 8 leading bytes. The size check keeps the length passed to the
    // parser above zero.
    ASSERT_GT (bytes.getSize(), 8u);
    const auto sessions = juce::JSON::parse (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()) + 8,
                                                                     static_cast<int> (bytes.getSize() - 8)));
    const auto session = sessions[juce::Identifier (get (OnboardSessionID).toString())];
    // Compared as text, so the check holds whether the id is stored as a number or a string.
    EXPECT_EQ (session["current_hpeq_id"].toString(), "17");
    EXPECT_EQ (session["current_preset_eq_id"].toString(), "2");
}

TEST_F (CurrentHrtfFileTest, LocalSessionWithoutSessionOrRecordChangesNothing)
{
    set (OnboardSessionID, "");
    recorder.clear();
    loadLocalSessionIntoState (appState);
    // An id that has no record in the session file must not disturb the profile keys.
    set (OnboardSessionID, "sess-unknown");
    recorder.clear();
    loadLocalSessionIntoState (appState);
    EXPECT_TRUE (recorder.keys().isEmpty());
}

TEST_F (CurrentHrtfFileTest, SucceededSynchronisationIsOkEvenWithNoPullsLeft)
{
    onboardAndRefresh();
    // The outcome of the synchronisation takes precedence over the allowance, which matters only
    // once a pull has failed.
    set (UserPullsLeft, 0);
    recorder.clear();
    EXPECT_EQ (ensureCurrentHrtfFile (appState), ServiceResultCode::Ok);
    EXPECT_TRUE (currentFile().existsAsFile());
    EXPECT_EQ (get (TEMP_UserPullErrorMessage).toString(), "");
}

TEST_F (CurrentHrtfFileTest, RefusedPullsGiveTheirTexts)
{
    // One refused pull: the reply's codes, the allowance at that moment, the expected result, and
    // the state key that must then hold `text`.
    struct Case
    {
        const char* name;
        int status, returnCode, pullsLeft, expected;
        juce::Identifier textKey;
        juce::String text;
    };
    // The last two cases get the same reply, 403 with code 2, and differ only in the allowance: 3
    // pulls left give HrtfFetchFailed without a text, 0 give NoPullsLeft with the support id. In
    // the server error case the "5002" shown is status 500 followed by return code 2.
    const Case cases[] = {
        { "no profile", 401, 7, 3, ServiceResultCode::NoProfile, TEMP_UserPullErrorMessage,
          getLocalisedText (LocalisationKeys::PC_401_7) },
        { "server error", 500, 2, AppStateDefaults::userPullsLeftUnknown, ServiceResultCode::Offline,
          TEMP_NoInternetErrorMessage, getLocalisedText (LocalisationKeys::RES_FAIL_CONNECTION, "5002") },
        { "refused", 403, 2, 3, ServiceResultCode::HrtfFetchFailed, TEMP_UserPullErrorMessage, "" },
        { "no pulls left", 403, 2, 0, ServiceResultCode::NoPullsLeft, TEMP_UserPullErrorMessage,
          getLocalisedText (LocalisationKeys::PL_403_3, supportId) },
    };

    onboardAndRefresh();
    for (const auto& c : cases)
    {
        // The cases share one service and one state, so the previous rule, texts and check times
        // are reset; a leftover text could otherwise satisfy or fail the next case.
        service.clearFailures();
        failPull (c.status, c.returnCode);
        set (UserPullsLeft, c.pullsLeft);
        set (TEMP_UserPullErrorMessage, "");
        set (TEMP_NoInternetErrorMessage, "");
        library::clearStatusCheckTimes();

        EXPECT_EQ (ensureCurrentHrtfFile (appState), c.expected) << c.name;
        EXPECT_EQ (get (c.textKey).toString(), c.text) << c.name;
        if (c.textKey == TEMP_NoInternetErrorMessage)
        {
            EXPECT_EQ (get (TEMP_NoInternetErrorCode).toString(), "5002") << "kept for a language change";
        }
        // The support id is shown only when the pulls are used up. It consists of the first and
        // last four characters of execId: ABCD0123456789WXYZ becomes ABCDWXYZ.
        EXPECT_EQ (get (TEMP_SupportID).toString(), c.expected == ServiceResultCode::NoPullsLeft ? supportId : "")
            << c.name;
        EXPECT_FALSE (currentFile().exists()) << c.name;
    }
}

TEST_F (CurrentHrtfFileTest, FailedDownloadIsAFetchFailure)
{
    onboardAndRefresh();
    // Here the pull itself isn't made to fail, only the file download after it. Nothing may be
    // left under the current id, or the next call would take it for a present file.
    service.fail ({ { "endpoint", "files/hrtf" }, { "mode", "codes" }, { "http_status", 404 } });
    EXPECT_EQ (ensureCurrentHrtfFile (appState), ServiceResultCode::HrtfFetchFailed);
    EXPECT_FALSE (currentFile().exists());
}

// Calls the mapping directly, without the service, to cover each listed code against each
// allowance.
TEST_F (CurrentHrtfFileTest, EverySynchronisationResultAgainstTheAllowance)
{
    const int unknown = AppStateDefaults::userPullsLeftUnknown;
    // The results that apply while pulls remain or their number is unknown; a used-up allowance
    // overrides all but Ok.
    const std::pair<int, int> codeToResult[] = {
        { SyncResultOk, ServiceResultCode::Ok },
        { SyncResultOnboardingStarted, ServiceResultCode::HrtfFetchFailed },
        { SyncResultNoResponse, ServiceResultCode::HrtfFetchFailed },
        { SyncResultUnauthorised, ServiceResultCode::HrtfFetchFailed },
        { SyncResultRefused, ServiceResultCode::HrtfFetchFailed },
        { SyncResultServiceError, ServiceResultCode::HrtfFetchFailed },
        { SyncResultDownloadFailed, ServiceResultCode::HrtfFetchFailed },
        { SyncResultStoreFailed, ServiceResultCode::HrtfStoreFailed },
        { SyncResultLoadFailed, ServiceResultCode::HrtfStoreFailed },
        { SyncResultNoProfile, ServiceResultCode::NoProfile },
        { SyncResultServerError, ServiceResultCode::Offline },
    };

    for (const int pullsLeft : { unknown, 3, 0, -1 })
    {
        for (const auto& [code, resultWithPulls] : codeToResult)
        {
            set (UserPullsLeft, pullsLeft);
            // A stale value shows that the key is really cleared when no support id applies.
            set (TEMP_SupportID, "old");
            // The unknown marker is excluded by name so that it can't pass for a used-up
            // allowance, whatever its sign.
            const bool pullsUsedUp = pullsLeft <= 0 && pullsLeft != unknown;
            // Ok is tested first, then the allowance, then the table. SyncResultRefused with 3
            // pulls gives HrtfFetchFailed and no support id; with 0 or -1 it gives NoPullsLeft and
            // "REFS" is kept.
            const int expected = code == SyncResultOk ? ServiceResultCode::Ok
                                 : pullsUsedUp        ? ServiceResultCode::NoPullsLeft
                                                      : resultWithPulls;
            EXPECT_EQ (applySyncResult (appState, code, "REFS"), expected) << "code " << code << ", pulls " << pullsLeft;
            EXPECT_EQ (get (TEMP_SupportID).toString(), expected == ServiceResultCode::NoPullsLeft ? "REFS" : "")
                << "code " << code << ", pulls " << pullsLeft;
        }
    }
}
} // namespace
} // namespace tessary::test
