/*
 * Runs selecting, renaming and removing a profile against the local test service and checks the
 * result code, the error keys in the state tree and the request that was sent. SetUp onboards
 * first, so each test starts with two profiles and "Second" as the current one. A test then
 * usually sets up a failure on the service, marks the error keys, runs one operation and reads
 * back what changed. The marking has to come directly before the operation, because it also
 * empties the record of changed keys.
 */
#include "FlowFixture.h"

#include "flows/ProfileOperations.h"
#include "service/ServiceReplies.h"

namespace tessary::test
{
namespace
{
using namespace AppStateKeys;

class ProfileOperationsTest : public FlowFixture
{
protected:
    void SetUp() override
    {
        // Onboarding must finish on the service before the refresh, which brings the new profile
        // into the state tree. Afterwards "Profile1" is img-0001 and "Second", the current
        // profile, is img-0002; the tests use these ids directly.
        service.phoneFinishedOnboarding ("Second");
        onboardAndRefresh();
        ASSERT_EQ (get (CurrentHRTFName).toString(), "Second");
    }

    /** Sets the three shared error keys to values no operation writes, to see which ones it touches, and a
        stale connection text that any reply clears. */
    void markErrorKeys()
    {
        set (TEMP_ErrorStatusCode, "untouched");
        set (TEMP_ErrorReturnCode, "untouched");
        set (TEMP_SupportID, "untouched");
        set (TEMP_NoInternetErrorMessage, "stale");
        // Cleared last, so that the four writes above are missing from the record and only the
        // keys changed by the operation appear in it.
        recorder.clear();
    }

    juce::var lastOperationBody()
    {
        // Gives the "hrtf_info" part of the newest update request, or a void value if none was
        // sent. Indexing a void var gives void again, so a missing request shows up as a failed
        // comparison and not as a crash.
        const auto bodies = bodiesSentTo ("v1.0/hrtf-info-update");
        return bodies.isEmpty() ? juce::var() : bodies.getLast()["hrtf_info"];
    }
};

TEST_F (ProfileOperationsTest, AcceptedSelectionClearsTheErrorKeysInOrder)
{
    markErrorKeys();
    EXPECT_EQ (selectProfile (appState, "img-0001"), ServiceResultCode::Ok);
    // The connection text goes first because any reply clears it, then the operation's own error
    // text, then the three shared keys. Listeners are told in this order, so moving a write
    // changes what they see.
    EXPECT_EQ (recorder.keys(), (juce::StringArray { "TEMP_NoInternetErrorMessage", "TEMP_ProfileSelectionErrorMessage",
                                                     "TEMP_ErrorStatusCode", "TEMP_ErrorReturnCode", "TEMP_SupportID" }));
    for (const auto* key : { &TEMP_ProfileSelectionErrorMessage, &TEMP_ErrorStatusCode, &TEMP_ErrorReturnCode, &TEMP_SupportID })
        EXPECT_EQ (get (*key).toString(), "");

    // The selection names the chosen profile and carries the name of the profile current before it.
    const auto body = lastOperationBody();
    // One request carries two operations: the selection of img-0001 and a profile update for the
    // same id.
    EXPECT_EQ (body["update_hrtf_selection_info"]["params"]["img_id"].toString(), "img-0001");
    EXPECT_EQ (juce::JSON::toString (body["update_profile_info"]["params"]["image_info"], true),
               R"([{"img_id": "img-0001", "updated_name": "Second"}])");
    EXPECT_EQ (get (ProfileArray).size(), 2) << "the operation leaves the list to the caller's status check";
    // The service has made the new selection although the list in the state tree was not
    // refreshed.
    EXPECT_EQ (service.state()["selection"]["img_id"].toString(), "img-0001");
}

TEST_F (ProfileOperationsTest, AcceptedPartWithAnotherReturnCodeCountsAsAccepted)
{
    // Only the return code of the part is changed, to 2, and no status is set here. The removal
    // must still give Ok with an empty error text, so a return code other than 1 does not make an
    // accepted part a refusal.
    service.fail ({ { "endpoint", "v1.0/hrtf-info-update" }, { "mode", "codes" }, { "part", "remove_profile_info" },
                    { "part_return_code", 2 } });
    EXPECT_EQ (removeProfile (appState, "img-0001"), ServiceResultCode::Ok);
    EXPECT_EQ (get (TEMP_ProfileRemovalErrorMessage).toString(), "");
}

TEST_F (ProfileOperationsTest, PartRefusalsShowTheirTextWithCodesAndSupportId)
{
    // The errorKey member is a reference, so a case has to name an identifier that outlives the
    // table, as the state keys do.
    struct Case
    {
        const char* name;
        std::function<int (juce::ValueTree)> operation;
        int expectedResult;
        const juce::Identifier& errorKey;
        const char* text;
        int status, returnCode;
        bool refreshButton;
    };
    // Every refusal here has status 403, so the text depends on the operation together with the
    // return code: 3 means an unknown profile when selecting but a bad name when renaming. The
    // refresh button is expected in the three cases where the named profile does not exist.
    const Case cases[] = {
        { "select the current profile", [] (juce::ValueTree s) { return selectProfile (s, "img-0002"); },
          ServiceResultCode::SelectRefused, TEMP_ProfileSelectionErrorMessage,
          "This profile is already selected. Please refresh this page or select another profile.", 403, 1, false },
        { "select an unknown profile", [] (juce::ValueTree s) { return selectProfile (s, "img-none"); },
          ServiceResultCode::SelectRefused, TEMP_ProfileSelectionErrorMessage, "Profile does not exist. ", 403, 3, true },
        { "rename to a name with blanks", [] (juce::ValueTree s) { return renameProfile (s, "Second", "bad name"); },
          ServiceResultCode::RenameRefused, TEMP_ProfileUpdateErrorMessage,
          "Names may only contain letters and numbers, please try again.", 403, 3, false },
        { "rename to a taken name", [] (juce::ValueTree s) { return renameProfile (s, "Second", "Profile1"); },
          ServiceResultCode::RenameRefused, TEMP_ProfileUpdateErrorMessage,
          "This name is already taken. Please create a new profile name.", 403, 2, false },
        { "rename a name no profile has", [] (juce::ValueTree s) { return renameProfile (s, "Nobody", "New"); },
          ServiceResultCode::RenameRefused, TEMP_ProfileUpdateErrorMessage, "Profile does not exist. ", 403, 4, true },
        { "remove an unknown profile", [] (juce::ValueTree s) { return removeProfile (s, "img-none"); },
          ServiceResultCode::RemoveRefused, TEMP_ProfileRemovalErrorMessage, "Your profile was already removed. ", 403, 1, true },
    };

    // No status or return code is set, only the execution id, so the refusals are the service's
    // own answers and the support id is known in advance.
    service.fail ({ { "endpoint", "v1.0/hrtf-info-update" }, { "mode", "codes" }, { "exec_id", execId } });
    for (const auto& c : cases)
    {
        // Marked again for each case, so that codes left by the case before cannot pass for new
        // ones.
        markErrorKeys();
        EXPECT_EQ (c.operation (appState), c.expectedResult) << c.name;
        EXPECT_EQ (get (c.errorKey).toString(), c.text) << c.name;
        EXPECT_EQ (get (TEMP_ErrorStatusCode), juce::var (c.status)) << c.name;
        EXPECT_EQ (get (TEMP_ErrorReturnCode), juce::var (c.returnCode)) << c.name;
        EXPECT_EQ (get (TEMP_SupportID).toString(), supportId) << c.name;
        // The marking does not touch this flag. The third case expects false right after the
        // second left true, so a refusal without the button has to take the flag back.
        EXPECT_EQ (static_cast<bool> (get (TEMP_ShowProfileUpdateErrorButton)), c.refreshButton) << c.name;
    }

    // A removal names its target in its own operation.
    EXPECT_EQ (juce::JSON::toString (lastOperationBody()["remove_profile_info"]["params"]["img_id"]), "\"img-none\"");
}

TEST_F (ProfileOperationsTest, RenameOfANameNoProfileHasSendsAnEmptyImageId)
{
    // The name is looked up in the profile list to find the image id. With no match the request is
    // still sent, with an empty id, and the refusal is left to the service.
    renameProfile (appState, "Nobody", "New");
    EXPECT_EQ (juce::JSON::toString (lastOperationBody()["update_profile_info"]["params"]["image_info"], true),
               R"([{"img_id": "", "updated_name": "New"}])");
}

TEST_F (ProfileOperationsTest, RefusalOfTheWholeRequestShowsOnlyTheText)
{
    struct Case
    {
        const char* name;
        std::function<int (juce::ValueTree)> operation;
        int expectedResult;
        const juce::Identifier& errorKey;
        const char* part;
    };
    // Each case names the part of the reply that belongs to its operation, so that the same loop
    // can leave out exactly that part.
    const Case cases[] = {
        { "select", [] (juce::ValueTree s) { return selectProfile (s, "img-0001"); }, ServiceResultCode::SelectRefused,
          TEMP_ProfileSelectionErrorMessage, "update_hrtf_selection_info" },
        { "rename", [] (juce::ValueTree s) { return renameProfile (s, "Second", "Third"); },
          ServiceResultCode::RenameRefused, TEMP_ProfileUpdateErrorMessage, "update_profile_info" },
        { "remove", [] (juce::ValueTree s) { return removeProfile (s, "img-0001"); }, ServiceResultCode::RemoveRefused,
          TEMP_ProfileRemovalErrorMessage, "remove_profile_info" },
    };

    for (const auto& c : cases)
    {
        // There are two ways to refuse the whole request: a top-level status of 401, or a reply in
        // which the part for this operation is missing. Both must end in the same result code and
        // text.
        for (const bool topLevel : { true, false })
        {
            // Failures stay set on the service until they are cleared, so without this the one
            // from the round before would still apply.
            service.clearFailures();
            if (topLevel)
                service.fail ({ { "endpoint", "v1.0/hrtf-info-update" }, { "mode", "codes" }, { "status_code", 401 },
                                { "exec_id", execId } });
            else
                service.fail ({ { "endpoint", "v1.0/hrtf-info-update" }, { "mode", "codes" }, { "part", c.part },
                                { "part_missing", true }, { "exec_id", execId } });
            markErrorKeys();

            EXPECT_EQ (c.operation (appState), c.expectedResult) << c.name;
            // The support id is appended to the general text itself, while the shared keys keep
            // their marks. This differs from a refused part, which writes the id into its own key.
            EXPECT_EQ (get (c.errorKey).toString(), juce::String (genericErrorText) + supportId) << c.name;
            for (const auto* key : { &TEMP_ErrorStatusCode, &TEMP_ErrorReturnCode, &TEMP_SupportID })
                EXPECT_EQ (get (*key).toString(), "untouched") << c.name << " " << key->toString();
        }
    }
}

TEST_F (ProfileOperationsTest, NoReplyDependsOnTheConnection)
{
    // A dropped connection, broken JSON and a reply that is an array all count as no reply. A
    // top-level value that is not an object is therefore never read as a refusal.
    for (const auto* mode : { "drop", "malformed", "array" })
    {
        service.clearFailures();
        service.fail ({ { "endpoint", "v1.0/hrtf-info-update" }, { "mode", mode } });
        markErrorKeys();
        EXPECT_EQ (selectProfile (appState, "img-0001"), ServiceResultCode::NoReply) << mode;
        // Without a reply there is no execution id, so the general text stands alone here and the
        // three shared keys are emptied instead of left as they were.
        EXPECT_EQ (get (TEMP_ProfileSelectionErrorMessage).toString(), genericErrorText)
            << mode;
        for (const auto* key : { &TEMP_ErrorStatusCode, &TEMP_ErrorReturnCode, &TEMP_SupportID })
            EXPECT_EQ (get (*key).toString(), "") << mode;
    }

    // Offline: only the probe's text changes.
    service.clearFailures();
    // Both failures are needed: the first takes away the reply and the second makes the connection
    // probe fail as well. With the first alone the general text would be shown, as in the loop
    // above.
    service.fail ({ { "endpoint", "v1.0/hrtf-info-update" }, { "mode", "drop" } });
    service.fail ({ { "endpoint", "probe" }, { "mode", "drop" } });
    // Set before the marking so that this write is not recorded. The text then shows that an
    // operation without a connection leaves its own error key alone.
    set (TEMP_ProfileUpdateErrorMessage, "earlier");
    markErrorKeys();
    EXPECT_EQ (renameProfile (appState, "Second", "Third"), ServiceResultCode::NoReply);
    EXPECT_EQ (recorder.keys(), (juce::StringArray { "TEMP_NoInternetErrorCode", "TEMP_NoInternetErrorMessage" }));
    EXPECT_EQ (get (TEMP_NoInternetErrorMessage).toString(), juce::String (noInternetText));
    EXPECT_EQ (get (TEMP_ProfileUpdateErrorMessage).toString(), "earlier");
}

TEST_F (ProfileOperationsTest, AcceptedRenameAndRemovalReachTheService)
{
    EXPECT_EQ (renameProfile (appState, "Second", "Renamed"), ServiceResultCode::Ok);
    EXPECT_EQ (removeProfile (appState, "img-0001"), ServiceResultCode::Ok);
    // The result is read from the service because these operations do not refresh the list in the
    // state tree. Of two profiles one was removed, so a single renamed one is left.
    const auto profiles = service.state()["profiles"];
    ASSERT_EQ (profiles.size(), 1);
    EXPECT_EQ (profiles[0]["name"].toString(), "Renamed");

    // With img-0001 gone, img-0002 is the last profile, and the service refuses to remove it with
    // a text of its own.
    EXPECT_EQ (removeProfile (appState, "img-0002"), ServiceResultCode::RemoveRefused) << "the only profile stays";
    EXPECT_EQ (get (TEMP_ProfileRemovalErrorMessage).toString(),
               "This is your only profile, so it can't be removed. Please add another profile first and try again.");
}
} // namespace
} // namespace tessary::test
