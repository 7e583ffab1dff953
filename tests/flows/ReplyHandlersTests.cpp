/*
 * Checks how each part of a status-check reply is written into the state tree: software update,
 * tessary update, user HRTF information and in-app messages. A reply comes from the local service,
 * either normal or altered by a failure set beforehand, or is built directly from JSON, and then
 * goes to one of the apply functions. The tests look at the result code, the values and the order
 * in which listeners hear the keys. The user part also works on stored HRTF files, and the message
 * part fills a queue shared by the whole process. Fetching and applying are separate steps, so a
 * test can change the state or the service between them.
 */
#include "FlowFixture.h"

#include "flows/ProfileListHelpers.h"
#include "flows/ReplyHandlers.h"
#include "flows/StatusCheckFlows.h"

namespace tessary::test
{
namespace
{
using namespace AppStateKeys;

class ReplyHandlersTest : public FlowFixture
{
protected:
    /** A reply as the service sends it for the given sub-requests. */
    juce::var fetch (bool tessary, bool software, bool user, bool inApp)
    {
        // The flags select which sub-requests are sent, so a test can get a reply that lacks a
        // given part. The reply is only fetched here, and applying it is up to the caller.
        // Clearing the record afterwards keeps changes made during the request out of the order
        // checks.
        const auto reply = runStatusCheck (appState, tessary, software, user, inApp);
        EXPECT_TRUE (reply.isObject());
        recorder.clear();
        return reply;
    }

    /** The status-check reply is the JSON text `body` ("malformed": a cut JSON text). */
    void replyWith (const juce::String& body)
    {
        // A cut JSON text cannot go through juce::JSON::parse and still arrive broken, so this one
        // word selects a separate mode of the service. Any other body is parsed here and handed
        // over as a value.
        if (body == "malformed")
            service.fail ({ { "endpoint", "status-check/v1.0" }, { "mode", "malformed" } });
        else
            service.fail ({ { "endpoint", "status-check/v1.0" }, { "mode", "body" }, { "body", juce::JSON::parse (body) } });
    }

    // Joins the keys into one text, so that a failed comparison shows both complete orders side by
    // side.
    static juce::String joined (const juce::StringArray& keys) { return keys.joinIntoString (", "); }
};

// ---- software update ------------------------------------------------------------------------------------

TEST_F (ReplyHandlersTest, SoftwareUpdateWritesNotesThenTheMainKeysInOrder)
{
    service.offerSoftwareUpdate ("2.3.0.8");
    const auto reply = fetch (false, true, false, false);
    EXPECT_EQ (applySoftwareUpdateInfo (appState, reply), ServiceResultCode::Ok);

    // The notes come in the order English, Japanese, Spanish, German, French, followed by the date
    // and version taken from them. The message key comes last, so a listener that waits for it
    // finds all the other values already in place.
    const juce::StringArray expected { "SoftwareUpdateReleaseNotesEn", "SoftwareUpdateReleaseNotesJa",
                                       "SoftwareUpdateReleaseNotesEs", "SoftwareUpdateReleaseNotesDe",
                                       "SoftwareUpdateReleaseNotesFr", "SoftwareUpdateReleaseDate",
                                       "SoftwareUpdateVersionNumber", "SoftwareUpdateURL", "SoftwareUpdateRequired",
                                       "SoftwareUpdateReleaseNotes", "SoftwareUpdateMessage" };
    EXPECT_EQ (joined (recorder.keys()), joined (expected));
    EXPECT_TRUE (get (SoftwareUpdateReleaseNotesDe).toString().contains ("Release notes in de."));
    EXPECT_TRUE (get (SoftwareUpdateReleaseNotesEn).toString().contains ("Release notes in en."));
    EXPECT_EQ (get (SoftwareUpdateReleaseDate).toString(), "2026-12-01");
    EXPECT_EQ (get (SoftwareUpdateVersionNumber).toString(), "2.3.0.8");
    EXPECT_EQ (get (SoftwareUpdateURL).toString(), juce::String (service.url ("files/installer.exe")));
    // The flag must stay a bool, since a conversion to text would turn false into a non-empty
    // string.
    EXPECT_TRUE (get (SoftwareUpdateRequired).isBool()) << "taken as received";
    EXPECT_FALSE (static_cast<bool> (get (SoftwareUpdateRequired)));
    // The five downloads share a single cleanup request, made once for the whole reply and not
    // once per file.
    EXPECT_EQ (cleanupRequests.load(), 1);
    EXPECT_EQ (tempFiles(), juce::StringArray()) << "the five notes files are gone once read";
}

TEST_F (ReplyHandlersTest, SoftwareUpdateVersionFallsThroughLanguagesThenToTheLatestVersion)
{
    // The reply is fetched before the failures are set. It already holds the addresses of the
    // notes, and the files are only downloaded when the reply is applied, so failures set in
    // between still take effect.
    service.set (LocalService::object ({ { "software_update", LocalService::object ({ { "latest_release_version", "9.9.9.9" } }) } }));
    auto reply = fetch (false, true, false, false);

    // English and Japanese notes fail: date and version come from the Spanish file.
    service.fail ({ { "endpoint", "files/notes/en" }, { "mode", "codes" }, { "http_status", 404 } });
    service.fail ({ { "endpoint", "files/notes/ja" }, { "mode", "codes" }, { "http_status", 404 } });
    applySoftwareUpdateInfo (appState, reply);
    EXPECT_EQ (get (SoftwareUpdateReleaseNotesEn).toString(), "");
    EXPECT_TRUE (get (SoftwareUpdateReleaseNotesEs).toString().contains ("Release notes in es."));
    EXPECT_EQ (get (SoftwareUpdateVersionNumber).toString(), "9.9.9.9");

    // Every file fails: the version comes from "latest_release_version".
    service.set (LocalService::object ({ { "software_update", LocalService::object ({ { "latest_release_version", "3.0.0.0" } }) } }));
    reply = fetch (false, true, false, false);
    // The endpoint is given without a language, so this one failure covers the notes files of all
    // five.
    service.fail ({ { "endpoint", "files/notes" }, { "mode", "codes" }, { "http_status", 404 } });
    applySoftwareUpdateInfo (appState, reply);
    EXPECT_EQ (get (SoftwareUpdateVersionNumber).toString(), "3.0.0.0");
    // The latest version stands in for the version number only. There is no such substitute for
    // the date, so the one from the first half is emptied.
    EXPECT_EQ (get (SoftwareUpdateReleaseDate).toString(), "");
}

TEST_F (ReplyHandlersTest, SoftwareUpdateWithoutNotesKeepsAnEarlierVersion)
{
    service.set (LocalService::object ({ { "software_update", LocalService::object ({ { "release_notes_urls", juce::var() },
                                                                                        { "latest_release_version", "2.3.0.8" } }) } }));
    const auto reply = fetch (false, true, false, false);

    set (SoftwareUpdateVersionNumber, "1.2.3.4");
    applySoftwareUpdateInfo (appState, reply);
    EXPECT_EQ (get (SoftwareUpdateVersionNumber).toString(), "1.2.3.4");
    EXPECT_EQ (cleanupRequests.load(), 0) << "nothing was downloaded";

    set (SoftwareUpdateVersionNumber, "");
    applySoftwareUpdateInfo (appState, reply);
    EXPECT_EQ (get (SoftwareUpdateVersionNumber).toString(), "2.3.0.8");
}

TEST_F (ReplyHandlersTest, RefusedSoftwarePartEmptiesTheMainKeysAndKeepsTheNotes)
{
    // Earlier values make it visible which keys a refusal empties and which it keeps. These writes
    // are not in the record, because fetch clears it.
    set (SoftwareUpdateReleaseNotesEn, "old notes");
    set (SoftwareUpdateVersionNumber, "2.0");
    set (SoftwareUpdateRequired, true);
    service.fail ({ { "endpoint", "status-check/v1.0" }, { "mode", "codes" }, { "part", "software_update_info" },
                    { "part_status_code", 403 }, { "part_return_code", 2 } });
    const auto reply = fetch (false, true, false, false);

    // A refused part still gives Ok, since the applier has dealt with the reply. The caller cannot
    // tell from the result code that the software part was refused.
    EXPECT_EQ (applySoftwareUpdateInfo (appState, reply), ServiceResultCode::Ok);
    EXPECT_EQ (recorder.keys(), (juce::StringArray { "SoftwareUpdateURL", "SoftwareUpdateMessage",
                                                     "SoftwareUpdateReleaseNotes", "SoftwareUpdateRequired" }));
    EXPECT_TRUE (get (SoftwareUpdateRequired).isString()) << "an empty text, not false";
    EXPECT_EQ (get (SoftwareUpdateReleaseNotesEn).toString(), "old notes");
    EXPECT_EQ (get (SoftwareUpdateVersionNumber).toString(), "2.0");
}

TEST_F (ReplyHandlersTest, EveryApplierWithoutAUsableReply)
{
    struct Case
    {
        const char* name;
        juce::var reply;
        int software, tessary, user;
    };
    // The top level is accepted but no part is present. Each applier has to treat its missing part
    // as nothing to do and still give Ok.
    const auto noPart = juce::JSON::parse (R"({"status_code": 200, "return_code": 1, "exec_id": "0123456789abcdef"})");
    // The parts below the refused top level are acceptable and carry values, such as an allowance
    // of 9. If an applier skipped the top-level check, these values would reach the tree and
    // appear in the record.
    const auto refusedTop = juce::JSON::parse (R"({"status_code": 401, "return_code": 1, "exec_id": "0123456789abcdef",
        "software_update_info": {"status_code": 200, "return_code": 1, "download_url": "x"},
        "tessary_update_info": {"status_code": 200, "return_code": 1, "tessary_update_info": "new"},
        "user_hrtf_info": {"status_code": 200, "return_code": 1, "hrtf_allowed": 9}})");
    // The appliers differ in one place: with a top-level 401 the user applier gives StatusNotOk,
    // while the other two give Ok. Without a usable object all three give NoReply.
    const Case cases[] = {
        { "void", juce::var(), ServiceResultCode::NoReply, ServiceResultCode::NoReply, ServiceResultCode::NoReply },
        { "array", juce::JSON::parse ("[1, 2]"), ServiceResultCode::NoReply, ServiceResultCode::NoReply,
          ServiceResultCode::NoReply },
        { "no parts", noPart, ServiceResultCode::Ok, ServiceResultCode::Ok, ServiceResultCode::Ok },
        { "top 401", refusedTop, ServiceResultCode::Ok, ServiceResultCode::Ok, ServiceResultCode::StatusNotOk },
    };

    for (const auto& c : cases)
    {
        // Set anew in each round, because listeners hear the clearing only if there is a text to
        // clear. Once the text is empty, a second applier that clears it again is not heard, which
        // is why one key is expected for three calls.
        set (TEMP_NoInternetErrorMessage, "stale");
        recorder.clear();
        EXPECT_EQ (applySoftwareUpdateInfo (appState, c.reply), c.software) << c.name;
        EXPECT_EQ (applyTessaryUpdateInfo (appState, c.reply), c.tessary) << c.name;
        EXPECT_EQ (applyUserHrtfInfo (appState, c.reply), c.user) << c.name;

        // Without a reply the probe (which the local service answers) clears the no-internet text; with one, the
        // user applier clears it itself. Nothing else is written.
        EXPECT_EQ (recorder.keys(), juce::StringArray { "TEMP_NoInternetErrorMessage" }) << c.name;
        EXPECT_EQ (get (TEMP_NoInternetErrorMessage).toString(), "") << c.name;
    }
}

TEST_F (ReplyHandlersTest, NoReplyWhileOfflineShowsTheConnectionText)
{
    // With the probe failing as well, a missing reply means that there is no connection. The code
    // and the text are then written in that order and no counter or profile key changes.
    service.fail ({ { "endpoint", "probe" }, { "mode", "drop" } });
    EXPECT_EQ (applyUserHrtfInfo (appState, juce::var()), ServiceResultCode::NoReply);
    EXPECT_EQ (recorder.keys(), (juce::StringArray { "TEMP_NoInternetErrorCode", "TEMP_NoInternetErrorMessage" }));
    EXPECT_EQ (get (TEMP_NoInternetErrorMessage).toString(), juce::String (noInternetText));
}

// ---- tessary update -------------------------------------------------------------------------------------

TEST_F (ReplyHandlersTest, TessaryUpdateMessageFollowsTheReturnCode)
{
    struct Case
    {
        const char* name;
        int partStatus, returnCode;
        const char* expected;
    };
    // The message is shown for a part status of 200 with return code 1 or 2. Return code 4 empties
    // it although the status is 200, and status 500 empties it although the return code is 1. The
    // emptying cases follow cases that filled the key, so an old message has to be removed and not
    // just left unset.
    const Case cases[] = { { "return code 1", 200, 1, "A newer personal HRTF is available." },
                           { "return code 2 counts", 200, 2, "A newer personal HRTF is available." },
                           { "return code 4 empties", 200, 4, "" },
                           { "refused part empties", 500, 1, "" } };
    for (const auto& c : cases)
    {
        service.clearFailures();
        service.fail ({ { "endpoint", "status-check/v1.0" }, { "mode", "codes" }, { "part", "tessary_update_info" },
                        { "part_status_code", c.partStatus }, { "part_return_code", c.returnCode } });
        // Set before the fetch, so that the status check already runs with a current id that
        // differs from the selected one.
        set (CurrentHRTFID, "not-the-selected-one");
        const auto reply = fetch (true, false, false, false);
        EXPECT_EQ (applyTessaryUpdateInfo (appState, reply), ServiceResultCode::Ok);
        EXPECT_EQ (get (TessaryUpdateMessage).toString(), c.expected) << c.name;
    }
}

// ---- user HRTF information --------------------------------------------------------------------------------

TEST_F (ReplyHandlersTest, UserHrtfInfoWritesCountersSelectionAndProfilesInOrder)
{
    service.phoneFinishedOnboarding ("Second");
    // More HRTFs are requested than allowed on purpose, to show that the number left may become
    // negative.
    service.set (LocalService::object ({ { "account", LocalService::object ({ { "hrtf_allowed", 3 }, { "hrtf_requested", 5 },
                                                                                { "pull_allowed", 20 }, { "pull_requested", 4 } }) } }));
    const auto reply = fetch (false, false, true, false);

    EXPECT_EQ (applyUserHrtfInfo (appState, reply), ServiceResultCode::Ok);
    const juce::StringArray expected { "TEMP_NoInternetErrorMessage", "UserHRTFsAllowed", "UserHRTFsRequested",
                                       "UserHRTFsLeft", "UserPullsAllowed", "UserPullsRequested", "UserPullsLeft",
                                       "CurrentHRTFIndexProfiles", "CurrentHRTFImageID", "CurrentHRTFTessaryID",
                                       "CurrentHRTFID", "CurrentHRTFName", "TEMP_SelectedProfileDeleted",
                                       "ProfileArray" };
    // Listeners hear a key when its value changes; in a fresh tree every one of these does (the transient keys are
    // new), and "TEMP_SelectedProfileDeleted" is written false twice, which is heard once.
    EXPECT_EQ (joined (recorder.keys()), joined (expected));

    // The numbers left are allowed minus requested: 3 - 5 = -2 for HRTFs and 20 - 4 = 16 for
    // pulls. The first is not raised to zero, so readers of this key must expect negative values.
    EXPECT_EQ (static_cast<int> (get (UserHRTFsLeft)), -2);
    EXPECT_EQ (static_cast<int> (get (UserPullsLeft)), 16);
    // The index counts from zero, so 1 stands for the second profile, the one that onboarding
    // selected.
    EXPECT_EQ (static_cast<int> (get (CurrentHRTFIndexProfiles)), 1);
    EXPECT_EQ (get (CurrentHRTFImageID).toString(), "img-0002");
    EXPECT_EQ (get (CurrentHRTFID).toString(), "hrtf-0002");
    EXPECT_EQ (get (CurrentHRTFName).toString(), "Second");

    // The list is written last, after the selection keys, so a listener on ProfileArray already
    // finds the new current profile in the tree.
    const auto* profiles = get (ProfileArray).getArray();
    ASSERT_NE (profiles, nullptr);
    ASSERT_EQ (profiles->size(), 2);
    EXPECT_EQ ((*profiles)[0]["name"].toString(), "Profile1");
    EXPECT_EQ ((*profiles)[1]["img_id"].toString(), "img-0002");
    EXPECT_EQ ((*profiles)[1]["hrtf_ids"][0].toString(), "hrtf-0002");
}

TEST_F (ReplyHandlersTest, RefusedUserPartWritesTheFallbackCounters)
{
    set (CurrentHRTFName, "kept");
    // 77 differs from each fallback value, so all six writes are real changes and reach the
    // recorder.
    for (const auto* key : { &UserHRTFsAllowed, &UserHRTFsRequested, &UserHRTFsLeft, &UserPullsAllowed,
                             &UserPullsRequested, &UserPullsLeft })
        set (*key, 77);
    // The part has status 200 but return code 3, which is enough for a refusal here. The status
    // alone does not decide whether the counters in the reply are used.
    service.fail ({ { "endpoint", "status-check/v1.0" }, { "mode", "codes" }, { "part", "user_hrtf_info" },
                    { "part_status_code", 200 }, { "part_return_code", 3 } });
    const auto reply = fetch (false, false, true, false);
    // Set after the fetch, so that the clearing in the record is the applier's own.
    set (TEMP_NoInternetErrorMessage, "stale");
    recorder.clear();

    EXPECT_EQ (applyUserHrtfInfo (appState, reply), ServiceResultCode::Ok);
    // The fallback allows 5 HRTFs with 0 requested, which leaves 5, while all three pull counters
    // become -1. Names and values are compared in order, and the selection is not touched.
    const std::vector<std::pair<juce::String, juce::var>> expected {
        { "TEMP_NoInternetErrorMessage", "" },
        { "UserHRTFsAllowed", 5 },   { "UserHRTFsRequested", 0 },  { "UserHRTFsLeft", 5 },
        { "UserPullsAllowed", -1 },  { "UserPullsRequested", -1 }, { "UserPullsLeft", -1 },
    };
    const auto writes = recorder.all();
    ASSERT_EQ (writes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (writes[i].first, expected[i].first);
        EXPECT_EQ (writes[i].second, expected[i].second) << expected[i].first;
    }
    EXPECT_EQ (get (CurrentHRTFName).toString(), "kept");
}

TEST_F (ReplyHandlersTest, SelectedProfileThatLeftTheListIsReportedEveryTime)
{
    // The only profile in this reply is img-other, so a current id of img-gone is no longer in the
    // list. The reply names no selection either, so the current name can only come from the
    // earlier state.
    replyWith (R"({"status_code": 200, "return_code": 1, "exec_id": "0123456789abcdef",
        "user_hrtf_info": {"status_code": 200, "return_code": 1, "hrtf_allowed": 5, "hrtf_requested": 1,
            "profile_info": {"image_info": [{"img_id": "img-other", "name": "Other", "hrtf_ids": ["h-other"]}]}}})");
    set (CurrentHRTFImageID, "img-gone");
    // With one profile the only valid index is 0. The value 1 equals the profile count and is the
    // first one out of range, so no name may be read from the list with it.
    set (CurrentHRTFIndexProfiles, 1);
    set (CurrentHRTFName, "Gone");

    // The flag is written false and then true in each round. If only true were written, the second
    // round would not change the value and listeners would not hear of the deletion again.
    for (int round = 0; round < 2; ++round)
    {
        recorder.clear();
        applyUserHrtfInfo (appState, runStatusCheck (appState, false, false, true, false));
        std::vector<bool> toggles;
        for (const auto& [key, value] : recorder.all())
            if (key == "TEMP_SelectedProfileDeleted")
                toggles.push_back (static_cast<bool> (value));
        EXPECT_EQ (toggles, (std::vector<bool> { false, true })) << "round " << round;
        EXPECT_EQ (get (CurrentHRTFName).toString(), "Gone") << "an index equal to the profile count keeps the name";
    }

    // An empty id is not in the list either, but it means that no profile was selected before, so
    // it must not be reported as deleted.
    set (CurrentHRTFImageID, "");
    recorder.clear();
    applyUserHrtfInfo (appState, runStatusCheck (appState, false, false, true, false));
    EXPECT_FALSE (static_cast<bool> (get (TEMP_SelectedProfileDeleted))) << "an empty previous id is never deleted";
}

TEST_F (ReplyHandlersTest, HrtfFilesOfRemovedProfilesGoAndEverythingElseStays)
{
    service.phoneFinishedOnboarding ("Second");
    // This first reply puts both profiles into the tree. The next one is compared with them, and
    // without that earlier list no file would count as dropped.
    applyUserHrtfInfo (appState, fetch (false, false, true, false));

    // The first two files belong to listed profiles. The third looks like an HRTF file but no
    // profile names it, and the one called "plain" is not an HRTF file at all.
    const auto first = writeHrtfLikeFile ("hrtf-0001");
    const auto second = writeHrtfLikeFile ("hrtf-0002");
    const auto foreign = writeHrtfLikeFile ("someone-elses");
    const auto notAnHrtf = getProgramDataFile ("plain");
    ASSERT_TRUE (notAnHrtf.replaceWithText ("not an HRTF"));

    // The service removes the first profile; its file goes, nothing else does.
    set (CurrentHRTFImageID, "img-0002");
    // The service itself still holds two profiles at this point, so only the prepared reply below
    // leaves one out.
    ASSERT_EQ (service.control ("state")["profiles"].size(), 2);
    replyWith (R"({"status_code": 200, "return_code": 1, "exec_id": "0123456789abcdef",
        "user_hrtf_info": {"status_code": 200, "return_code": 1,
            "profile_info": {"image_info": [{"img_id": "img-0002", "name": "Second", "hrtf_ids": ["hrtf-0002"]}]}}})");
    // The applier takes the old HRTF ids from the tree before it stores the new list. hrtf-0001
    // was in the old list and is missing from the new one, which makes its file the only one to
    // delete.
    applyUserHrtfInfo (appState, runStatusCheck (appState, false, false, true, false));
    EXPECT_FALSE (first.exists());
    EXPECT_TRUE (second.exists());
    EXPECT_TRUE (foreign.exists());
    EXPECT_TRUE (notAnHrtf.exists());
}

TEST_F (ReplyHandlersTest, ProfileListThatEmptiesOrFailsKeepsEveryStoredHrtfFile)
{
    struct Case
    {
        const char* name;
        const char* body;
    };
    // In none of these cases does the reply give a list with at least one profile. Such a reply
    // must not be taken as proof that the profiles are gone, because deleting would then remove
    // files that are still needed.
    const Case cases[] = {
        { "empty list", R"({"status_code": 200, "return_code": 1, "exec_id": "0123456789abcdef",
            "user_hrtf_info": {"status_code": 200, "return_code": 1, "profile_info": {"image_info": []}}})" },
        { "list not an array", R"({"status_code": 200, "return_code": 1, "exec_id": "0123456789abcdef",
            "user_hrtf_info": {"status_code": 200, "return_code": 1, "profile_info": {"image_info": "broken"}}})" },
        { "no profile info", R"({"status_code": 200, "return_code": 1, "exec_id": "0123456789abcdef",
            "user_hrtf_info": {"status_code": 200, "return_code": 1}})" },
        { "refused part", R"({"status_code": 200, "return_code": 1, "exec_id": "0123456789abcdef",
            "user_hrtf_info": {"status_code": 500, "return_code": 1, "profile_info": {"image_info": []}}})" },
        { "top-level failure", R"({"status_code": 503, "return_code": 1, "exec_id": "0123456789abcdef"})" },
        { "malformed", "malformed" },
    };

    for (const auto& c : cases)
    {
        service.clearFailures();
        // A normal reply restores the one profile before each case. Without it the tree could
        // still be empty from the case before, and the file would survive merely because no old id
        // was known.
        applyUserHrtfInfo (appState, fetch (false, false, true, false));
        ASSERT_EQ (get (ProfileArray).size(), 1) << c.name;
        const auto stored = writeHrtfLikeFile ("hrtf-0001");

        replyWith (c.body);
        // The check is called directly because fetch expects an object, which the malformed case
        // does not deliver.
        applyUserHrtfInfo (appState, runStatusCheck (appState, false, false, true, false));
        EXPECT_TRUE (stored.existsAsFile()) << c.name;
    }

    // The empty list replaces the profiles without telling the listeners, which still hold the emptied array.
    service.clearFailures();
    applyUserHrtfInfo (appState, fetch (false, false, true, false));
    // This copy shares its array with the tree, so it shows what a holder of the old list sees
    // after the empty reply.
    const auto before = get (ProfileArray);
    replyWith (cases[0].body);
    recorder.clear();
    applyUserHrtfInfo (appState, runStatusCheck (appState, false, false, true, false));
    EXPECT_FALSE (recorder.keys().contains ("ProfileArray"));
    EXPECT_EQ (before.size(), 0);
    EXPECT_TRUE (get (ProfileArray).isArray());
    EXPECT_EQ (get (ProfileArray).size(), 0);
}

// ---- in-app messages ---------------------------------------------------------------------------------------

TEST_F (ReplyHandlersTest, InAppMessagesFillTheStoreAndTheCount)
{
    // The queue is a single instance for the process and not part of the state tree. Only the
    // number of waiting messages is copied into the tree.
    auto& queue = InAppMessageQueue::getInstance();
    applyInAppMessagesInfo (appState, fetch (false, false, false, true));
    EXPECT_EQ (queue.size(), 1);
    EXPECT_EQ (static_cast<int> (get (TEMP_inAppMessageQueued)), 1);
    EXPECT_EQ (queue.top().messageId, "msg-0001");
    EXPECT_EQ (queue.top().discountCode, "ZORVA20");

    applyInAppMessagesInfo (appState, juce::var());
    EXPECT_EQ (queue.size(), 1) << "no reply leaves the store as it was";

    // A failed top level is not examined; a refused part or a reply without the part empties the store.
    service.fail ({ { "endpoint", "status-check/v1.0" }, { "mode", "codes" }, { "status_code", 500 }, { "times", 1 } });
    applyInAppMessagesInfo (appState, fetch (false, false, false, true));
    EXPECT_EQ (queue.size(), 1);

    // Return code 2 refuses this part, so the message stored earlier is removed and the count in
    // the tree follows to 0.
    service.fail ({ { "endpoint", "status-check/v1.0" }, { "mode", "codes" }, { "part", "in_app_messages_fetch_info" },
                    { "part_return_code", 2 }, { "times", 1 } });
    applyInAppMessagesInfo (appState, fetch (false, false, false, true));
    EXPECT_EQ (queue.size(), 0);
    EXPECT_EQ (static_cast<int> (get (TEMP_inAppMessageQueued)), 0);

    // Fills the queue again, since otherwise the last check would find it empty without the
    // applier having done anything.
    applyInAppMessagesInfo (appState, fetch (false, false, false, true));
    ASSERT_EQ (queue.size(), 1);
    // This reply was requested with the user part only. It is accepted but has no message part,
    // and that empties the queue just as a refused part does.
    applyInAppMessagesInfo (appState, fetch (false, false, true, false));
    EXPECT_EQ (queue.size(), 0);
}
} // namespace
} // namespace tessary::test
