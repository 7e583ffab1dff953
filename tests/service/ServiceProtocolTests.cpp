// The local service's endpoints as the clients use them, and its failure controls leading to the error
// texts the screens show.
#include "service/Downloads.h"
#include "service/JsonPost.h"
#include "service/ServiceReplies.h"
#include "service/ServiceRequests.h"
#include "service/ServiceTimeouts.h"

#include "localisation/Localisation.h"
#include "state/AppKeys.h"

#include "LocalService.h"
#include "ServiceTestContext.h"

#include <gtest/gtest.h>

namespace tessary
{
namespace
{
using test::LocalService;

// Runs the client's request, download and error-text functions against a LocalService that belongs
// to the fixture. SetUp directs the process to that service first; a test then builds a context or
// a raw body, posts it and reads the reply as a juce::var. Some tests also look into the service's
// own state or change it between requests, so the order of calls within a test matters. GoogleTest
// constructs a new fixture per test, which gives each one its own service object and appState.
class ServiceProtocolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before any request, since the contexts and the internet probe are meant to reach
        // this service.
        service.useForThisProcess();
        setRequestTimeoutMs (5000);
        // A pause of 20 ms keeps tests short when a request is tried again.
        setRetryPauseMs (20);
        // The expected error texts are the English ones, so the language has to be fixed here.
        installTranslation (LanguageId::english);
    }

    // Uses the library's client key and returns a new context each time, so a session or switch
    // set by one caller does not reach the next request.
    ServiceRequestContext makeContext() const
    {
        return test::makeServiceTestContext (service, service.libraryClientKey(), "northgale_eval_qr_code");
    }

    // Sends a body the test wrote itself, for endpoints that are exercised here without a body
    // builder.
    juce::var postBody (const juce::String& path, const juce::var& body)
    {
        return postServiceRequest (makeContext(), path, body, getRequestTimeoutMs());
    }

    juce::var onboarding (const juce::String& sessionId)
    {
        return postBody ("v1.0/onboarding-sessions",
                         LocalService::object ({ { "client_key", juce::String (service.libraryClientKey()) },
                                                 { "onboard_session_info", LocalService::object ({ { "onboard_session_id", sessionId } }) } }));
    }

    // Turns on user_hrtf_info_fetch because the callers read user_hrtf_info from the reply. The
    // result is void when no usable reply arrives, which the failure test relies on.
    juce::var statusCheck()
    {
        auto context = makeContext();
        context.onboard_session_id = "s1";
        context.user_hrtf_info_fetch = true;
        return postStatusCheck (context, getRequestTimeoutMs());
    }

    LocalService service;
    juce::ValueTree appState { "root" };
};

// An empty id, -1 and plain spaces all count as no session and each start a new one.
TEST_F (ServiceProtocolTest, OnboardingStartsSessionsForBlankIdsAndKeepsKnownOnes)
{
    std::set<juce::String> made;

    for (const char* blank : { "", "-1", "   " })
    {
        const auto reply = onboarding (blank);
        EXPECT_GE (reply["exec_id"].toString().length(), 8);
        const auto& info = reply["session_url_info"];
        EXPECT_TRUE (info["onboard_session_id"].toString().startsWith ("sess-")) << "'" << blank << "'";
        EXPECT_TRUE (info["session_url"].toString().startsWith (juce::String (service.baseUrl())));
        made.insert (info["onboard_session_id"].toString());
    }

    // A set drops duplicates, so three elements mean that the three blank ids led to three
    // different sessions.
    EXPECT_EQ (made.size(), 3u);
    const auto again = onboarding (*made.begin());
    EXPECT_EQ (again["session_url_info"]["onboard_session_id"].toString(), *made.begin());

    const auto qr = downloadToMemory (again["session_url_info"]["qr_image_url"].toString(), 2, 5000);
    // ASSERT leaves the test when nothing was downloaded, so the byte comparison below is not
    // reached with an empty block.
    ASSERT_GT (qr.totalLength, 0);
    EXPECT_EQ (static_cast<std::int64_t> (qr.data.getSize()), qr.totalLength);
    // These eight bytes are the signature every PNG file begins with.
    EXPECT_EQ (std::memcmp (qr.data.getData(), "\x89PNG\r\n\x1a\n", 8), 0);
}

// The reply lists several possible urls through an array, and urls_index tells which entry belongs
// to the selected HRTF.
TEST_F (ServiceProtocolTest, PullNamesTheSelectedHrtfAndCountsThePull)
{
    const auto reply = postBody ("pull-client/v1.1",
                                 LocalService::object ({ { "client_key", juce::String (service.libraryClientKey()) },
                                                         { "onboard_session_info", LocalService::object ({ { "onboard_session_id", "s1" } }) },
                                                         { "send_generic_hrtf", 0 } }));
    // The index and entry lookups below make sense only for an accepted pull, hence ASSERT instead
    // of EXPECT.
    ASSERT_EQ (static_cast<int> (reply["status_code"]), 200);
    const auto index = static_cast<int> (reply["hrtf_selection_info"]["urls_index"]);
    const auto entry = reply["urls"][index];
    EXPECT_EQ (entry["hrtf_id"].toString(), "hrtf-0001");
    EXPECT_EQ (static_cast<int> (service.state()["account"]["pull_requested"]), 1);

    const auto sofa = downloadToMemory (entry["hrtf_url"].toString(), 5, 5000);
    EXPECT_EQ (static_cast<std::int64_t> (sofa.data.getSize()), sofa.totalLength);
    // SOFA files are HDF5 containers, whose signature is one non-text byte followed by HDF; the
    // offset of 1 skips that byte.
    EXPECT_EQ (std::memcmp (static_cast<const char*> (sofa.data.getData()) + 1, "HDF", 3), 0);

    // One pull has already been counted above, so with pull_allowed at 1 the next one is answered
    // with 403 and return code 2.
    service.set (LocalService::object ({ { "account", LocalService::object ({ { "pull_allowed", 1 } }) } }));
    const auto refused = postBody ("pull-client/v1.1",
                                   LocalService::object ({ { "client_key", juce::String (service.libraryClientKey()) } }));
    EXPECT_EQ (static_cast<int> (refused["status_code"]), 403);
    EXPECT_EQ (static_cast<int> (refused["return_code"]), 2);
}

TEST_F (ServiceProtocolTest, PhoneFinishingOnboardingAddsASelectedProfile)
{
    // Has to be read before the phone finishes, because the counter and the list size are checked
    // as differences from it.
    const auto before = statusCheck()["user_hrtf_info"];
    const auto profile = service.phoneFinishedOnboarding ("Phone");
    const auto after = statusCheck()["user_hrtf_info"];

    EXPECT_EQ (static_cast<int> (after["hrtf_requested"]), static_cast<int> (before["hrtf_requested"]) + 1);
    EXPECT_EQ (after["profile_info"]["image_info"].size(), before["profile_info"]["image_info"].size() + 1);
    EXPECT_EQ (after["hrtf_selection_info"]["img_id"], profile["img_id"]);
    // The selection must name the new profile by position as well as by id.
    EXPECT_EQ (static_cast<int> (after["hrtf_selection_info"]["image_info_index"]), 1);
}

// Two separate requests: the first reports the ids on file, and the later status check must return
// the reported HRTF id.
TEST_F (ServiceProtocolTest, OnFileReportIsRemembered)
{
    auto context = makeContext();
    context.onboard_session_id = "s1";
    context.update_hrtf_on_file_info = true;
    context.current_hrtf_id = "hrtf-0001";
    context.current_img_id = "img-0001";
    context.current_tessary_id = "tes-0001";
    EXPECT_EQ (static_cast<int> (postHrtfInfoUpdate (context, getRequestTimeoutMs())["status_code"]), 200);
    EXPECT_EQ (statusCheck()["user_hrtf_info"]["hrtf_on_file_info"]["hrtf_id"].toString(), "hrtf-0001");
}

// Each failure is set with times 1 just before the request it is meant for, so the refusals do not
// run into one another.
TEST_F (ServiceProtocolTest, InjectedRefusalsLeadToTheirTexts)
{
    auto rename = makeContext();
    rename.onboard_session_id = "s1";
    rename.update_profile_info = true;
    rename.image_info = juce::Array<juce::var> { LocalService::object ({ { "img_id", "img-0001" }, { "updated_name", "Okay" } }) };

    service.fail ({ { "endpoint", "v1.0/hrtf-info-update" }, { "mode", "codes" }, { "exec_id", "ABCDxxxxxxxxWXYZ" },
                    { "part", "update_profile_info" }, { "part_status_code", 403 }, { "part_return_code", 2 }, { "times", 1 } });
    // The codes 403 and 2 sit inside update_profile_info, so they are read from that part and not
    // from the top level of the reply.
    auto reply = postHrtfInfoUpdate (rename, getRequestTimeoutMs());
    EXPECT_EQ (getRenameErrorText (appState, getReplyInt (reply["update_profile_info"], "status_code"),
                                   getReplyInt (reply["update_profile_info"], "return_code"),
                                   makeSupportId (reply["exec_id"].toString())),
               "This name is already taken. Please create a new profile name.");

    service.fail ({ { "endpoint", "v1.0/hrtf-info-update" }, { "mode", "codes" }, { "exec_id", "ABCDxxxxxxxxWXYZ" },
                    { "status_code", 500 }, { "http_status", 500 }, { "times", 1 } });
    reply = postHrtfInfoUpdate (rename, getRequestTimeoutMs());
    // Here the code 500 is at the top level and there is no return code of a part, so -1 is
    // passed. The support id joins the first and last four characters of the exec_id, ABCD and
    // WXYZ.
    EXPECT_EQ (getSelectErrorText (appState, getReplyInt (reply, "status_code"), -1, makeSupportId (reply["exec_id"].toString())),
               "There is an issue retrieving your information. Please try again later, and if the issue does not resolve, "
               "contact support with error code: ABCDWXYZ");

    auto qr = makeContext();
    qr.onboard_session_id = "s1";
    qr.user_language = "en";
    service.fail ({ { "endpoint", "qr-code-generator/v1.0" }, { "mode", "codes" }, { "status_code", 500 }, { "return_code", 1 }, { "times", 1 } });
    reply = postQrCodeRequest (qr, getRequestTimeoutMs());
    // The text for 500 with return code 1 contains no support id, so an empty one is enough.
    EXPECT_EQ (getQrErrorText (getReplyInt (reply, "status_code"), getReplyInt (reply, "return_code"), {}),
               "Error generating QR code. Please wait and try again.");
}

// The failure is tied to the status-check endpoint, so the probe page still answers. A void reply
// must therefore not be shown as a missing connection.
TEST_F (ServiceProtocolTest, NoReplyWhileTheProbeWorksIsNotANetworkProblem)
{
    for (const char* mode : { "drop", "malformed", "empty" })
    {
        // Removes the previous mode first; these failures are set without a times limit, unlike
        // the refusals above.
        service.clearFailures();
        service.fail ({ { "endpoint", "status-check/v1.0" }, { "mode", mode } });
        EXPECT_TRUE (statusCheck().isVoid()) << mode;
        EXPECT_TRUE (checkInternetConnection (appState)) << mode;
        EXPECT_EQ (appState[AppStateKeys::TEMP_NoInternetErrorMessage].toString(), "") << mode;
    }
}
} // namespace
} // namespace tessary
