// The JSON POST and the four application requests against the local service over HTTPS.
#include "service/JsonPost.h"
#include "service/ServiceRequests.h"
#include "service/ServiceTimeouts.h"

#include "LocalService.h"
#include "ServiceTestContext.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tessary
{
namespace
{
using test::LocalService;

// Checks each exchange from both ends: the reply as the caller gets it, and the request as the
// local service logged it. SetUp() prepares the service and the time limit, then a test fills a
// context, may give the service a rule for how to misbehave, sends, and reads the reply along with
// the service's log or account state. Rules and offers have to be in place before the request they
// are meant to shape. The tests on trust and on a dead port do without the fixture, since they
// choose their own certificate file or address.
class JsonPostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        service.useForThisProcess();
        // The limit is set through a free function and not kept in the fixture, so it is set
        // afresh before each test that passes getRequestTimeoutMs() on.
        setRequestTimeoutMs (10000);
    }

    // Gives a new context by value with the key this service instance expects, so a test can spoil
    // or extend its copy without touching another's.
    ServiceRequestContext makeContext() const
    {
        return test::makeServiceTestContext (service, service.appClientKey(), "northgale_desktop_app");
    }

    // Sends the same valid status check body whatever the path, so a differing reply comes from
    // the service's rule or the time limit and not from the request.
    juce::var post (const juce::String& path, int timeoutMs = 10000)
    {
        return postJsonRequest (service.baseUrl(), path, serialiseRequestBody (makeStatusCheckBody (makeContext())),
                                timeoutMs, serviceUserAgent, true);
    }

    LocalService service;
};

// Header names are lower-cased because HTTP ignores their case, while values stay as sent. The
// request must be an entry of the service's log, where "headers" is an array of name and value
// pairs; getArray() gives null for anything else.
std::vector<std::pair<std::string, std::string>> headersOf (const juce::var& request)
{
    std::vector<std::pair<std::string, std::string>> headers;

    for (const auto& header : *request["headers"].getArray())
        headers.emplace_back (header[0].toString().toLowerCase().toStdString(), header[1].toString().toStdString());

    return headers;
}

TEST_F (JsonPostTest, StatusCheckSendsQueryHeadersAndTheBodyInMemberOrder)
{
    auto context = makeContext();
    context.onboard_session_id = "-1";
    // Each of the four flags asks for one section of the reply, and the checks below look for all
    // four.
    context.user_hrtf_info_fetch = context.software_update_check = true;
    context.in_app_messages_fetch = context.tessary_update_check = true;
    // Has to come before the request, as the reply is expected to describe this update.
    service.offerSoftwareUpdate();
    const auto reply = postStatusCheck (context, getRequestTimeoutMs());

    ASSERT_TRUE (reply.isObject());
    EXPECT_EQ (static_cast<int> (reply["status_code"]), 200);
    EXPECT_EQ (static_cast<int> (reply["return_code"]), 1);
    EXPECT_EQ (static_cast<int> (reply["user_hrtf_info"]["status_code"]), 200);
    EXPECT_TRUE (reply["user_hrtf_info"]["profile_info"]["image_info"].isArray());
    EXPECT_TRUE (reply["software_update_info"]["release_notes_urls"].hasProperty ("fr"));
    EXPECT_TRUE (reply["in_app_messages_fetch_info"]["in_app_messages"].isArray());
    EXPECT_TRUE (reply["tessary_update_info"].isObject());

    const auto requests = service.requestsTo ("status-check/v1.0");
    // An assertion that stops the test, because the lines below index the first entry.
    ASSERT_EQ (requests.size(), 1);
    EXPECT_EQ (requests[0]["method"].toString(), "POST");
    EXPECT_EQ (requests[0]["query"].toString(), "client_name=northgale_desktop_app");
    // Compared as text and not as parsed JSON, so a changed member order fails too. The context
    // must stay unchanged after the request for this to hold.
    EXPECT_EQ (requests[0]["body"].toString(), serialiseRequestBody (makeStatusCheckBody (context)));

    const auto headers = headersOf (requests[0]);
    const auto find = [&headers] (const std::string& name) {
        for (const auto& [key, value] : headers)
            if (key == name)
                return value;
        // A marker instead of an empty string, so that a failed check tells an absent header from
        // an empty one.
        return std::string ("<missing>");
    };
    EXPECT_EQ (find ("user-agent"), "kavrel_tessary");
    EXPECT_EQ (find ("content-type"), "application/json");
    EXPECT_EQ (find ("accept-encoding"), "gzip, deflate");
    // Content-Length counts bytes, not characters: an "é" in the body is one character but two
    // bytes in UTF-8.
    EXPECT_EQ (find ("content-length"), std::to_string (requests[0]["body"].toString().getNumBytesAsUTF8()));
}

TEST_F (JsonPostTest, EmptyClientNameSendsNoQueryAndLeadingSlashMakesNoDifference)
{
    auto context = makeContext();
    context.client_name = "";
    context.onboard_session_id = "s1";
    EXPECT_TRUE (postHrtfInfoUpdate (context, getRequestTimeoutMs()).isObject());
    // The base address carries an extra path here, yet the request has to be logged under the same
    // endpoint as the first.
    EXPECT_TRUE (postJsonRequest (service.baseUrl() + "ignored/path", "v1.0/hrtf-info-update", "{}", 10000,
                                  serviceUserAgent, true).isObject());

    const auto requests = service.requestsTo ("v1.0/hrtf-info-update");
    ASSERT_EQ (requests.size(), 2);
    EXPECT_EQ (requests[0]["query"].toString(), "");
    EXPECT_EQ (requests[1]["query"].toString(), "");
}

TEST_F (JsonPostTest, ProfileOperationsChangeTheAccount)
{
    // A second profile is needed so that one can be removed below while one remains.
    const auto added = service.phoneFinishedOnboarding ("Second");
    auto context = makeContext();
    context.onboard_session_id = "s1";

    // Every operation starts from a copy of the plain context, so the flag of one is not sent
    // along with the next.
    auto select = context;
    select.update_hrtf_selection_info = true;
    select.target_img_id = "img-0001";
    const auto selected = postHrtfInfoUpdate (select, getRequestTimeoutMs());
    EXPECT_EQ (static_cast<int> (selected["status_code"]), 200);
    EXPECT_EQ (static_cast<int> (selected["update_hrtf_selection_info"]["status_code"]), 200);
    EXPECT_EQ (service.state()["selection"]["img_id"].toString(), "img-0001");

    // Selecting what is already selected is refused inside the operation's own section, with 403
    // and code 1.
    auto reselect = postHrtfInfoUpdate (select, getRequestTimeoutMs());
    EXPECT_EQ (static_cast<int> (reselect["update_hrtf_selection_info"]["status_code"]), 403);
    EXPECT_EQ (static_cast<int> (reselect["update_hrtf_selection_info"]["return_code"]), 1);

    auto rename = context;
    rename.update_profile_info = true;
    auto entry = LocalService::object ({ { "img_id", added["img_id"] }, { "updated_name", "Renamed" } });
    rename.image_info = juce::Array<juce::var> { entry };
    const auto renamed = postHrtfInfoUpdate (rename, getRequestTimeoutMs());
    EXPECT_EQ (static_cast<int> (renamed["update_profile_info"]["status_code"]), 200);

    auto remove = context;
    remove.remove_profile_info = true;
    remove.target_img_id = added["img_id"].toString();
    const auto removed = postHrtfInfoUpdate (remove, getRequestTimeoutMs());
    EXPECT_EQ (static_cast<int> (removed["remove_profile_info"]["status_code"]), 200);
    EXPECT_EQ (service.state()["profiles"].size(), 1);

    // Only img-0001 is left now. Its removal is refused with 403 like the repeated selection, but
    // with code 3, so the return code is what tells the refusals apart.
    remove.target_img_id = "img-0001";
    const auto onlyOne = postHrtfInfoUpdate (remove, getRequestTimeoutMs());
    EXPECT_EQ (static_cast<int> (onlyOne["remove_profile_info"]["status_code"]), 403);
    EXPECT_EQ (static_cast<int> (onlyOne["remove_profile_info"]["return_code"]), 3);
}

TEST_F (JsonPostTest, QrCodeAndResourcesRequestsNameFilesThatCanBeFetched)
{
    auto context = makeContext();
    context.onboard_session_id = "sess-test";
    context.user_language = "de";
    const auto qr = postQrCodeRequest (context, getRequestTimeoutMs());
    EXPECT_EQ (static_cast<int> (qr["status_code"]), 200);
    EXPECT_TRUE (qr["qr_image_url"].toString().startsWith ("https://127.0.0.1"));
    // The looser prefix accepts both http and https for the video, unlike the QR image above.
    EXPECT_TRUE (qr["qr_code_resources_info"]["instruction_info"]["video_url"].toString().startsWith ("http"));

    const auto resources = postResourcesRequest (context);
    EXPECT_EQ (static_cast<int> (resources["status_code"]), 200);
    EXPECT_EQ (static_cast<int> (resources["return_code"]), 1);
    EXPECT_TRUE (resources["resource_info"]["general"]["download_url"].toString().endsWith (".csv"));
}

TEST_F (JsonPostTest, WrongClientKeyIsRefusedWithTheHttpStatus)
{
    auto context = makeContext();
    context.client_key = "00000000000000000000000000000000";
    const auto reply = postResourcesRequest (context);
    // The refusal arrives as an object with a status, not as a void reply, so a caller can tell it
    // from a failed connection.
    EXPECT_EQ (static_cast<int> (reply["status_code"]), 401);
}

TEST_F (JsonPostTest, ReplyNormalisation)
{
    struct Case
    {
        const char* name;
        juce::var rule;
        int expectedStatus; // -1: void reply, -2: array without status
    };

    // Where the rule's status_code is void, the HTTP status is expected in its place, such as 202
    // for the compressed reply. A number in the body wins: 200 stays 200 over HTTP 403. The
    // 19-digit code fits 64 bits but not a 32-bit int, whose maximum is 2147483647, and makes the
    // whole reply void.
    const std::vector<Case> cases {
        { "status added from HTTP 200", LocalService::object ({ { "mode", "codes" }, { "status_code", juce::var() } }), 200 },
        { "status added from HTTP 500", LocalService::object ({ { "mode", "codes" }, { "status_code", juce::var() }, { "http_status", 500 } }), 500 },
        { "own status kept over HTTP 200", LocalService::object ({ { "mode", "codes" }, { "status_code", 500 } }), 500 },
        { "own status kept over HTTP 403", LocalService::object ({ { "mode", "codes" }, { "status_code", 200 }, { "http_status", 403 } }), 200 },
        { "compressed reply is decoded", LocalService::object ({ { "mode", "gzip" }, { "status_code", juce::var() }, { "http_status", 202 } }), 202 },
        { "array returned as it is", LocalService::object ({ { "mode", "array" } }), -2 },
        { "empty body", LocalService::object ({ { "mode", "empty" } }), -1 },
        { "empty body with HTTP 500", LocalService::object ({ { "mode", "empty" }, { "http_status", 500 } }), -1 },
        { "malformed JSON", LocalService::object ({ { "mode", "malformed" } }), -1 },
        { "JSON that is not an object", LocalService::object ({ { "mode", "body" }, { "body", 42 } }), -1 },
        { "code of 19 digits",
          LocalService::object ({ { "mode", "body" },
                                  { "body", LocalService::object ({ { "status_code",
                                                                      (juce::int64) 1234567890123456789LL } }) } }),
          -1 },
        { "dropped connection", LocalService::object ({ { "mode", "drop" } }), -1 },
    };

    for (const auto& c : cases)
    {
        // Drops the rule of the previous case, so that only the current one shapes the reply.
        service.clearFailures();
        // Copying a var that holds an object shares that object, so without the clone
        // setProperty() would write into the case table.
        auto rule = c.rule.clone();
        rule.getDynamicObject()->setProperty ("endpoint", "status-check/v1.0");
        service.control ("fail", rule);

        const auto reply = post ("status-check/v1.0");

        if (c.expectedStatus == -1)
            EXPECT_TRUE (reply.isVoid()) << c.name;
        else if (c.expectedStatus == -2)
            EXPECT_TRUE (reply.isArray() && reply.size() == 2) << c.name;
        else
            EXPECT_EQ (static_cast<int> (reply["status_code"]), c.expectedStatus) << c.name;
    }
}

TEST_F (JsonPostTest, SlowReplyBeyondTheTimeOutGivesNoReply)
{
    service.fail ({ { "endpoint", "status-check/v1.0" }, { "mode", "slow" }, { "delay_ms", 20000 } });
    const auto start = std::chrono::steady_clock::now();
    // Running out of time shows as a void reply: the limit is 1000 ms against a delay of 20000 ms.
    EXPECT_TRUE (post ("status-check/v1.0", 1000).isVoid());
    // Far below the 20 s the reply takes; the margin is for a loaded machine.
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (10));
}

TEST_F (JsonPostTest, SlowReplyWithinTheTimeOutArrives)
{
    service.fail ({ { "endpoint", "status-check/v1.0" }, { "mode", "slow" }, { "delay_ms", 300 } });
    // The counterpart to the test above: a 300 ms delay under a 20000 ms limit shows that a slow
    // reply alone does not void the result.
    EXPECT_TRUE (post ("status-check/v1.0", 20000).isObject());
}

TEST (JsonPostTrust, AServiceSignedByAnotherCaIsRefused)
{
    LocalService service;
    LocalService other;
    // Set after both services exist, since each supplies its own CA file; the final 1 replaces a
    // value that is already there.
    setenv ("TESSARY_CA_FILE", other.caFile().c_str(), 1);
    EXPECT_TRUE (postJsonRequest (service.baseUrl(), "v1.0/resources", "{}", 10000, serviceUserAgent, true).isVoid());

    // The same request now succeeds, which pins the refusal above on the CA file. It also requires
    // that a change of the variable takes effect between two requests of one process.
    setenv ("TESSARY_CA_FILE", service.caFile().c_str(), 1);
    EXPECT_TRUE (postJsonRequest (service.baseUrl(), "v1.0/resources", "{}", 10000, serviceUserAgent, true).isObject());
}

TEST (JsonPostTrust, NothingListeningGivesNoReply)
{
    // Relies on port 1 of the local machine having no listener. The failed connection ends as a
    // void reply, as a time-out does.
    EXPECT_TRUE (postJsonRequest ("https://127.0.0.1:1/", "v1.0/resources", "{}", 2000, serviceUserAgent, true).isVoid());
}
} // namespace
} // namespace tessary
