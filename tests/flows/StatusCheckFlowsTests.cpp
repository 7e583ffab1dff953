/*
 * The tests run the status-check, software-update, onboarding and resources flows against the
 * fixture's local service. Each prepares the state and the service's answers or failures, calls a
 * flow, and then compares the requests that arrived with the keys written to the state. The
 * recorder and the service's log gather entries across calls, so they are cleared wherever a check
 * must speak of the last call alone. A refresh leaves part of its work to workers, so its results
 * are read only after waitForFlowWorkers.
 */
#include "FlowFixture.h"

#include "flows/ResourcesCheck.h"
#include "flows/StatusCheckFlows.h"

namespace tessary::test
{
namespace
{
using namespace AppStateKeys;

using StatusCheckFlowsTest = FlowFixture;

// The var turns into an int on return, so a switch sent as 1 or as true reads as 1. A section that
// is absent gives a void var, which reads as 0 like a switch that is off.
int switchOf (const juce::var& body, const char* name)
{
    return body[name]["enable"];
}

TEST_F (StatusCheckFlowsTest, StatusCheckSendsTheIdsOfTheStateAndTheChosenSwitches)
{
    // Three different values, so that an id sent under another's name would show.
    set (CurrentHRTFImageID, "img-9");
    set (CurrentHRTFTessaryID, "tes-9");
    set (CurrentHRTFID, "hrtf-9");
    // Drops what the preparation recorded; otherwise the check for an empty list would not be
    // about the status check alone.
    recorder.clear();

    // The arguments alternate, so two neighbours exchanged would show in the switches below. The
    // resources switch has no argument here and goes out as 0.
    const auto reply = runStatusCheck (appState, false, true, false, true);
    EXPECT_TRUE (reply.isObject());
    EXPECT_TRUE (recorder.keys().isEmpty()) << "a status check alone writes nothing";

    const auto bodies = bodiesSentTo ("status-check/v1.0");
    ASSERT_EQ (bodies.size(), 1);
    const auto& body = bodies[0];
    EXPECT_EQ (body["onboard_session_info"]["onboard_session_id"].toString(), "-1") << "the default -1 goes as text";
    EXPECT_EQ (body["tessary_update_check"]["params"]["current_img_id"].toString(), "img-9");
    EXPECT_EQ (body["tessary_update_check"]["params"]["current_tessary_id"].toString(), "tes-9");
    EXPECT_EQ (body["tessary_update_check"]["params"]["current_hrtf_id"].toString(), "hrtf-9");
    EXPECT_EQ (switchOf (body, "tessary_update_check"), 0);
    EXPECT_EQ (switchOf (body, "software_update_check"), 1);
    EXPECT_EQ (switchOf (body, "user_hrtf_info_fetch"), 0);
    EXPECT_EQ (switchOf (body, "in_app_messages_fetch"), 1);
    EXPECT_EQ (switchOf (body, "resources_update_check"), 0);
}

TEST_F (StatusCheckFlowsTest, RefreshWithoutAReplyRunsOneFullCheckAndAppliesEveryPart)
{
    // Must come before the refresh, since the version is read from the reply to its one request.
    service.offerSoftwareUpdate ("2.3.0.8");
    // An empty text is no reply object, so the refresh has to run a check of its own.
    refreshFromStatusCheck (appState, juce::String());
    ASSERT_TRUE (waitForFlowWorkers (20000));

    const auto bodies = bodiesSentTo ("status-check/v1.0");
    ASSERT_EQ (bodies.size(), 1);
    for (const auto* name : { "tessary_update_check", "software_update_check", "user_hrtf_info_fetch", "in_app_messages_fetch" })
        EXPECT_EQ (switchOf (bodies[0], name), 1) << name;

    EXPECT_EQ (get (SoftwareUpdateVersionNumber).toString(), "2.3.0.8");
    EXPECT_EQ (get (TessaryUpdateMessage).toString(), "A newer personal HRTF is available.");
    EXPECT_EQ (get (ProfileArray).size(), 1);
    EXPECT_EQ (static_cast<int> (get (TEMP_inAppMessageQueued)), 1);

    // The parts applied on the calling thread come in their order; the software-update keys come from the worker.
    juce::StringArray inline_;
    // The worker may put its keys anywhere among the others, so only these three are compared.
    // Keeping the first appearance of each leaves the order of first writes, however often a key
    // is written again.
    for (const auto& key : recorder.keys())
        if (key == "TessaryUpdateMessage" || key == "TEMP_SelectedProfileDeleted" || key == "TEMP_inAppMessageQueued")
            inline_.addIfNotAlreadyThere (key);
    EXPECT_EQ (inline_, (juce::StringArray { "TessaryUpdateMessage", "TEMP_SelectedProfileDeleted", "TEMP_inAppMessageQueued" }));
}

TEST_F (StatusCheckFlowsTest, ProfileNamesBeyondTheBasicPlaneReachTheStateWhole)
{
    // The service sends U+1F3A7 as the escape pair "\ud83c\udfa7" and the lone half as "\ud800".
    service.set (LocalService::object ({ { "profiles", juce::Array<juce::var> {
        juce::String::fromUTF8 ("\xF0\x9F\x8E\xA7 Phones"), juce::String::fromUTF8 ("Lone \xED\xA0\x80") } } }));
    refreshFromStatusCheck (appState, juce::String());
    ASSERT_TRUE (waitForFlowWorkers (20000));

    const auto profiles = get (ProfileArray);
    ASSERT_EQ (profiles.size(), 2);
    // Compared as UTF-8 bytes: the pair must arrive as one character of four bytes, not as two
    // halves of three bytes each.
    EXPECT_EQ (profiles[0]["name"].toString().toStdString(), "\xF0\x9F\x8E\xA7 Phones");
    // EF BF BD is U+FFFD, the replacement character: it takes the place of the lone half, and the
    // text before it is kept.
    EXPECT_EQ (profiles[1]["name"].toString().toStdString(), "Lone \xEF\xBF\xBD");
}

TEST_F (StatusCheckFlowsTest, RefreshWithAReplyOnlyAppliesIt)
{
    // This call alone writes nothing to the state, so the profile found at the end can only come
    // from the refresh.
    const auto reply = runStatusCheck (appState, true, true, true, true);
    // Forgets the request just made, so that the count of 0 below is about the refresh.
    service.clearLog();
    refreshFromStatusCheck (appState, reply);
    ASSERT_TRUE (waitForFlowWorkers (20000));
    EXPECT_EQ (service.requestsTo ("status-check/v1.0").size(), 0);
    EXPECT_EQ (get (ProfileArray).size(), 1);
}

TEST_F (StatusCheckFlowsTest, RefreshWithoutAnyReplyChangesOnlyTheConnectionText)
{
    for (const auto* mode : { "drop", "malformed", "empty" })
    {
        // Takes away the rules of the previous round, so that each mode is tried by itself.
        service.clearFailures();
        service.fail ({ { "endpoint", "status-check/v1.0" }, { "mode", mode } });
        // The probe has to fail too: its failure is what yields the no-internet text expected
        // below.
        service.fail ({ { "endpoint", "probe" }, { "mode", "drop" } });
        recorder.clear();
        refreshFromStatusCheck (appState, juce::String());
        ASSERT_TRUE (waitForFlowWorkers (20000));
        // The whole list is compared, order included: the code is written before the message, and
        // no profile, update or message key is touched.
        EXPECT_EQ (recorder.keys(), (juce::StringArray { "TEMP_NoInternetErrorCode", "TEMP_NoInternetErrorMessage" })) << mode;
        EXPECT_EQ (get (TEMP_NoInternetErrorMessage).toString(), juce::String (noInternetText));
        EXPECT_EQ (get (TEMP_NoInternetErrorCode).toString(), "") << "the probe's text carries no code";
        // Both keys get values other than the expected ones, so the next round passes only if the
        // refresh writes them again.
        set (TEMP_NoInternetErrorMessage, "");
        set (TEMP_NoInternetErrorCode, "5002");
    }
}

TEST_F (StatusCheckFlowsTest, TheServiceOffersAnUpdateOnlyForAnOlderVersionOrAForcedOne)
{
    // The local service publishes this build's version unless told otherwise: a new user sees no update.
    struct Case
    {
        const char* name;
        // Null leaves the service's settings as they are, which is why that case stands first,
        // before another has changed them.
        const char* published;
        bool forced;
        const char* sent;
        bool offered;
    };
    const Case cases[] = {
        { "by default", nullptr, false, "2.3.0.7", false },
        { "the same version", "2.3.0.7", false, "2.3.0.7", false },
        { "an older version published", "2.3.0.6", false, "2.3.0.7", false },
        { "a newer version", "2.3.0.8", false, "2.3.0.7", true },
        { "a newer minor version", "2.10.0.0", false, "2.9.0.0", true },
        { "forced, same version", "2.3.0.7", true, "2.3.0.7", true },
    };
    for (const auto& c : cases)
    {
        if (c.published != nullptr)
            service.set (LocalService::object ({ { "software_update", LocalService::object ({ { "latest_release_version", c.published },
                                                                                                { "force_update", c.forced } }) } }));
        // Where nothing is offered the message must end up empty, so this text shows that the
        // check clears an old one rather than leaving it.
        set (SoftwareUpdateMessage, "stale");
        // The second version differs from every version in the table, without which no check would
        // run.
        checkSoftwareUpdate (appState, c.sent, "9.9.9.9"); // the smaller of the two is sent
        EXPECT_EQ (get (SoftwareUpdateMessage).toString().isNotEmpty(), c.offered) << c.name;
        EXPECT_EQ (get (SoftwareUpdateURL).toString().isNotEmpty(), c.offered) << c.name;
    }
}

TEST_F (StatusCheckFlowsTest, SoftwareUpdateCheckRunsOnlyWhenTheVersionsDiffer)
{
    EXPECT_FALSE (isLibraryVersionOutOfSync()) << "this build's library and application share their version";
    // Without versions the build's own two are compared. They are equal, so this call sends
    // nothing, like the next one with equal versions given.
    checkSoftwareUpdate (appState);
    checkSoftwareUpdate (appState, "2.3.0.7", "2.3.0.7");
    EXPECT_EQ (service.requestsTo ("status-check/v1.0").size(), 0);

    struct Case
    {
        const char* library;
        const char* application;
        const char* sent;
    };
    const Case cases[] = { { "2.10.0.0", "2.9.0.0", "2.9.0.0" }, { "2.9.0.0", "2.10.0.0", "2.9.0.0" },
                           { "2.3.0.6", "2.3.0.7", "2.3.0.6" } };
    for (const auto& c : cases)
    {
        service.clearLog();
        checkSoftwareUpdate (appState, c.library, c.application);
        const auto bodies = bodiesSentTo ("status-check/v1.0");
        ASSERT_EQ (bodies.size(), 1);
        EXPECT_EQ (bodies[0]["software_update_check"]["product_version"].toString(), c.sent) << c.library;
        EXPECT_EQ (switchOf (bodies[0], "software_update_check"), 1);
        EXPECT_EQ (switchOf (bodies[0], "tessary_update_check"), 0);
        EXPECT_EQ (switchOf (bodies[0], "user_hrtf_info_fetch"), 0);
    }
    EXPECT_EQ (get (SoftwareUpdateURL).toString(), juce::String (service.url ("files/installer.exe")));
}

TEST_F (StatusCheckFlowsTest, OnboardingSessionComesFromTheStoreBeforeTheService)
{
    ASSERT_EQ (obtainOnboardSessionId (appState), ServiceResultCode::Ok);
    EXPECT_EQ (service.requestsTo ("v1.0/onboarding-sessions").size(), 1);
    const auto first = get (OnboardSessionID).toString();
    EXPECT_TRUE (first.startsWith ("sess-"));

    service.clearLog();
    // Puts the state back to -1, so the id can no longer come from there and has to be read from
    // the store.
    set (OnboardSessionID, -1);
    ASSERT_EQ (obtainOnboardSessionId (appState), ServiceResultCode::Ok);
    EXPECT_TRUE (service.requests().isEmpty()) << "a stored session needs no service";
    EXPECT_EQ (get (OnboardSessionID).toString(), first);
}

TEST_F (StatusCheckFlowsTest, FailedOnboardingLeavesTheStateAlone)
{
    service.fail ({ { "endpoint", "v1.0/onboarding-sessions" }, { "mode", "drop" } });
    recorder.clear();
    // The caller learns of the failure from the result alone, as no key is written, not even to
    // reset the id.
    EXPECT_EQ (obtainOnboardSessionId (appState), ServiceResultCode::NoReply);
    EXPECT_TRUE (recorder.keys().isEmpty());
}

// ---- resources --------------------------------------------------------------------------------------------

TEST (ResourcesVersionTest, PartsCompareAsNumbers)
{
    struct Case
    {
        const char* service;
        const char* held;
        bool differs;
    };
    // Missing held parts count as 0, so 1.0.1 differs from 1.0 while 1.0.0 does not; held parts
    // beyond the service's are ignored, as with 1.0.3 against 1.0.3.7. A lower service version
    // differs too. A part that is no number, or does not fit an int, counts as 0: 2147483648
    // equals 0, but -2147483648 still fits and differs. In the quoted version the first part is a
    // quote and a 1, so it counts as 0 and differs from 1.
    const Case cases[] = {
        { "1.0.3", "-1", true },        { "1.0.3", "1.0.3.7", false }, { "1.0.0", "1.0", false },
        { "1.0.1", "1.0", true },       { "1.0.2", "1.0.3", true },    { "", "1.0", false },
        { "a.b", "0.0", false },        { "1.x", "1.0", false },       { "01.2", "1.2", false },
        { "\"1.2\"", "1.2", true },   { "-2147483648", "0", true },  { "2147483648", "0", false },
        { "1.99999999999", "1.0", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (resourcesVersionDiffers (c.service, c.held), c.differs) << c.service << " against " << c.held;
}

TEST_F (StatusCheckFlowsTest, NewLinksTableIsDownloadedAndApplied)
{
    // The state starts with -1, which differs from the service's 1.0.3 in the first part, so the
    // table is fetched.
    checkResourcesUpdate (appState);
    EXPECT_EQ (service.requestsTo ("files/links.csv").size(), 1);
    EXPECT_EQ (get (ResourcesVersionURLs).toString(), "1.0.3");
    EXPECT_EQ (get (HelpLink).toString(), juce::String (service.url ("pages/help_link")));
    EXPECT_EQ (cleanupRequests.load(), 1);
    EXPECT_EQ (tempFiles(), juce::StringArray()) << "the table is gone once read";

    service.clearLog();
    recorder.clear();
    checkResourcesUpdate (appState);
    EXPECT_EQ (service.requestsTo ("files/links.csv").size(), 0) << "the same version needs no download";
    EXPECT_TRUE (recorder.keys().isEmpty());
}

TEST_F (StatusCheckFlowsTest, FailedTableDownloadKeepsTheLinksOfTheLastTable)
{
    checkResourcesUpdate (appState);
    ASSERT_EQ (get (ResourcesVersionURLs).toString(), "1.0.3");

    // 1.0.4 against the held 1.0.3 differs in the third part, so a download is attempted and then
    // meets the 404.
    service.set (LocalService::object ({ { "resources", LocalService::object ({ { "file_version", "1.0.4" } }) } }));
    service.fail ({ { "endpoint", "files/links.csv" }, { "mode", "codes" }, { "http_status", 404 } });
    checkResourcesUpdate (appState);
    // The version is kept along with the links, so the held one still differs from the service's
    // and a later check tries the download again.
    EXPECT_EQ (get (ResourcesVersionURLs).toString(), "1.0.3");
    EXPECT_EQ (get (HelpLink).toString(), juce::String (service.url ("pages/help_link")));
    EXPECT_EQ (cleanupRequests.load(), 2) << "the clean-up is asked for all the same";
}

TEST_F (StatusCheckFlowsTest, ResourcesCheckThatFailsChangesNothing)
{
    struct Case
    {
        const char* name;
        // An initializer_list only refers to its pairs. They live as long as the array below,
        // which is initialised in place, so a Case copied out of it must not outlive that array.
        std::initializer_list<std::pair<const char*, juce::var>> rule;
    };
    // Each case stops the check at a different point, from no reply at all to a reply without an
    // address. In the last one 7.0 does differ from the held -1, so only the missing address
    // prevents the download.
    const Case cases[] = {
        { "no reply", { { "endpoint", "v1.0/resources" }, { "mode", "drop" } } },
        { "malformed", { { "endpoint", "v1.0/resources" }, { "mode", "malformed" } } },
        { "status 500", { { "endpoint", "v1.0/resources" }, { "mode", "codes" }, { "status_code", 500 } } },
        { "return code 2", { { "endpoint", "v1.0/resources" }, { "mode", "codes" }, { "return_code", 2 } } },
        { "no resource info", { { "endpoint", "v1.0/resources" }, { "mode", "body" },
                                { "body", juce::JSON::parse (R"({"status_code": 200, "return_code": 1})") } } },
        { "no address", { { "endpoint", "v1.0/resources" }, { "mode", "body" },
                          { "body", juce::JSON::parse (R"({"status_code": 200, "return_code": 1,
                              "resource_info": {"general": {"file_version": "7.0"}}})") } } },
    };
    for (const auto& c : cases)
    {
        service.clearFailures();
        service.clearLog();
        service.fail (c.rule);
        recorder.clear();
        checkResourcesUpdate (appState);
        EXPECT_TRUE (recorder.keys().isEmpty()) << c.name;
        EXPECT_EQ (service.requestsTo ("files/links.csv").size(), 0) << c.name;
    }
    EXPECT_EQ (get (ResourcesVersionURLs).toString(), "-1");
    // No download was begun, so no clean-up is asked for, unlike after a download that fails.
    EXPECT_EQ (cleanupRequests.load(), 0);
}
} // namespace
} // namespace tessary::test
