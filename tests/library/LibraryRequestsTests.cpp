/*
 * Checks the JSON bodies built for onboarding and pull requests, the records parsed from the
 * service's replies, the rule for which addresses are accepted, and the display language derived
 * from the locale. The body tests start from makeLibraryRequestContext, and those that change
 * fields do so before building; member names are compared as ordered lists, so a moved or
 * additional member fails them. The parser tests feed in literal JSON and expect values of the
 * wrong type to be converted or to come out empty or zero. The last two groups steer the code
 * through environment variables, which belong to the whole process.
 */
#include "library/requests/LibraryRequests.h"
#include "library/requests/ReplyRecords.h"
#include "service/JsonPost.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessary::library
{
namespace
{
// Names come in the order the object stores them, so one comparison covers both order and
// completeness. Anything that is not an object gives an empty list, so a size of 0 alone does not
// prove that an object is there.
juce::StringArray memberNames (const juce::var& object)
{
    juce::StringArray names;
    if (auto* dynamic = object.getDynamicObject())
        for (const auto& property : dynamic->getProperties())
            names.add (property.name.toString());
    return names;
}

TEST (LibraryRequestContext, CarriesLibraryIdentity)
{
    const auto context = makeLibraryRequestContext();

    EXPECT_EQ (context.client_name, "northgale_eval_qr_code");
    EXPECT_EQ (context.product_name, "TessaryBVCppLibrary");
    EXPECT_EQ (context.product_version, "2.3.0.7");
    EXPECT_TRUE (context.device_id.startsWith ("W") || context.device_id.startsWith ("J"));
    EXPECT_TRUE (context.onboard_session_id.isEmpty());
    // The three flags are joined with ||, so a single one that starts as true fails the check.
    EXPECT_FALSE (context.user_hrtf_info_fetch || context.tessary_update_check || context.send_generic_hrtf);
}

TEST (OnboardingBody, MembersInOrderWithLanguageInUserInfo)
{
    auto context = makeLibraryRequestContext();
    // Two blanks are not an empty id: they must reach the body unchanged, so trimming the id or
    // treating it as missing would fail below.
    context.onboard_session_id = "  ";
    context.user_language = "ja";
    const auto body = makeOnboardingBody (context);

    EXPECT_EQ (memberNames (body),
               juce::StringArray ({ "client_key", "product_info", "user_info", "device_info", "onboard_session_info" }));
    EXPECT_EQ (body["user_info"]["user_language"].toString(), "ja");
    EXPECT_EQ (body["onboard_session_info"]["onboard_session_id"].toString(), "  ");
    EXPECT_EQ (memberNames (body["product_info"]), juce::StringArray ({ "product_name", "product_version" }));
}

TEST (OnboardingBody, EmptyLanguageAndSessionStillSendObjects)
{
    const auto body = makeOnboardingBody (makeLibraryRequestContext());

    // Needed beside the size check, because memberNames also returns an empty list for a missing
    // member. Together the two lines demand an object that is present and has no members.
    EXPECT_TRUE (body["user_info"].isObject());
    EXPECT_EQ (memberNames (body["user_info"]).size(), 0);
    // Reading the member as text would not tell an absent id from an empty one, so the object
    // itself is asked.
    EXPECT_TRUE (body["onboard_session_info"].getDynamicObject()->hasProperty ("onboard_session_id"));
}

TEST (PullBody, LibraryPullHasSessionReasonAndDefaults)
{
    auto context = makeLibraryRequestContext();
    context.onboard_session_id = "sess";
    context.pull_reason = "-264756296";
    const auto body = makePullBody (context);

    // With no user_auth set here, user_info is left out altogether, while the onboarding body
    // sends it even when it is empty.
    EXPECT_EQ (memberNames (body), juce::StringArray ({ "client_key", "product_info", "onboard_session_info", "device_info",
                                                        "update_info", "send_generic_hrtf", "misc_info" }));
    EXPECT_EQ (body["update_info"]["update"], juce::var (1));
    // Comparing two vars converts between types, so true or the text "1" would pass the line
    // above; this line requires a real integer.
    EXPECT_TRUE (body["update_info"]["update"].isInt());
    EXPECT_EQ (memberNames (body["update_info"]["params"]), juce::StringArray ({ "resolution" }));
    EXPECT_EQ (body["update_info"]["params"]["resolution"].toString(), "default");
    // The flag is a bool in the context but must travel as the integer 0 or 1.
    EXPECT_TRUE (body["send_generic_hrtf"].isInt());
    EXPECT_EQ ((int) body["send_generic_hrtf"], 0);
    EXPECT_EQ (body["misc_info"]["pull_reason"].toString(), "-264756296");
}

TEST (PullBody, OptionalPartsFollowTheContext)
{
    auto context = makeLibraryRequestContext();
    context.user_auth = "auth";
    context.resolution = "44100";
    context.netcdf4_version = "4.9";
    context.current_img_id = "img";
    context.current_hrtf_id = "h";
    context.send_generic_hrtf = true;
    const auto body = makePullBody (context);

    // Setting user_auth brings in user_info, third in the order. No session id or pull reason is
    // set, so onboard_session_info and misc_info are missing.
    EXPECT_EQ (memberNames (body), juce::StringArray ({ "client_key", "product_info", "user_info", "device_info",
                                                        "update_info", "send_generic_hrtf" }));
    EXPECT_EQ (body["user_info"]["user_auth"].toString(), "auth");
    const auto params = body["update_info"]["params"];
    EXPECT_EQ (params["resolution"].toString(), "44100");
    // The test sets only the two ids; selection_scheme must come with them unasked.
    EXPECT_EQ (memberNames (params["hrtf_selection_info"]),
               juce::StringArray ({ "current_img_id", "current_hrtf_id", "selection_scheme" }));
    EXPECT_EQ (params["hrtf_selection_info"]["selection_scheme"].toString(), "client_local_selection");
    EXPECT_EQ ((int) body["send_generic_hrtf"], 1);
}

TEST (PullBody, UnknownResolutionSendsDefault)
{
    auto context = makeLibraryRequestContext();
    // 44100 passes through unchanged in the test above, whereas this value is replaced by
    // "default" and not sent on.
    context.resolution = "96000";
    EXPECT_EQ (makePullBody (context)["update_info"]["params"]["resolution"].toString(), "default");
}

TEST (ReplyParsers, StatusReplyReadsSectionsLeniently)
{
    // Scalars are converted both ways: the text "200" is read as the number 200, and the number 17
    // as the text "17". List entries that are not objects are dropped.
    const auto reply = juce::JSON::parse (R"({
        "exec_id": "abcdefghij", "status_code": "200", "return_code": 1, "timestamp": 17,
        "software_update_info": "not an object",
        "tessary_update_info": {"status_code": 403, "return_code": 2},
        "user_hrtf_info": {"status_code": 200, "pull_allowed": 3,
            "hrtf_selection_info": {"hrtf_id": "h2", "image_info_index": "1", "img_id": "i2", "tessary_id": "t2"},
            "profile_info": {"image_info": [{"img_id": "i1", "name": "One"}, 5, {"img_id": "i2", "name": "Two"}]}},
        "hrtf_submission_info": {"pending_submissions": [{"submission_time": "x"}, "y"],
            "failed_submissions": [{"submission_time": "t", "failure_type": "f", "failure_reason_code": 3, "message": "m"}]}
    })");
    const auto record = parseStatusCheckReply (reply);

    EXPECT_EQ (record.status_code, 200);
    EXPECT_EQ (record.timestamp, "17");
    // Text where an object belongs leaves the section at its defaults, and the sections after it
    // are still read.
    EXPECT_EQ (record.software_update_info.status_code, 0);
    EXPECT_TRUE (record.software_update_info.download_url.isEmpty());
    EXPECT_EQ (record.tessary_update_info.status_code, 403);
    EXPECT_EQ (record.user_hrtf_info.pull_allowed, 3);
    EXPECT_EQ (record.user_hrtf_info.hrtf_selection_info.image_info_index, 1);
    EXPECT_EQ (record.user_hrtf_info.hrtf_selection_info.hrtf_id, "h2");
    // Of the three image_info entries the 5 is dropped, so "Two" moves from position 2 in the JSON
    // to position 1 in the record. The size is asserted first because the next line indexes the
    // vector.
    ASSERT_EQ (record.user_hrtf_info.profile_info.size(), 2u);
    EXPECT_EQ (record.user_hrtf_info.profile_info[1].name, "Two");
    EXPECT_EQ (record.hrtf_submission_info.pending_submissions.size(), 1u);
    ASSERT_EQ (record.hrtf_submission_info.failed_submissions.size(), 1u);
    EXPECT_EQ (record.hrtf_submission_info.failed_submissions[0].failure_reason_code, "3");
}

TEST (ReplyParsers, PullReplySkipsNonObjectUrls)
{
    const auto record = parsePullReply (juce::JSON::parse (R"({"exec_id": "e", "status_code": 200,
        "hrtf_selection_info": {"urls_index": 1, "img_id": "i"},
        "urls": [{"hrtf_id": "a", "hrtf_url": "https://x/a"}, 7, {"hrtf_id": "b"}]})"));

    // The 7 is dropped, but the entry for "b" stays although it has no hrtf_url: an entry needs to
    // be an object, not a complete one.
    ASSERT_EQ (record.urls.size(), 2u);
    EXPECT_EQ (record.urls[1].hrtf_id, "b");
    EXPECT_EQ (record.hrtf_selection_info.urls_index, 1);
}

TEST (ReplyParsers, NonObjectRepliesGiveEmptyRecords)
{
    for (const auto& reply : { juce::var(), juce::JSON::parse ("[1]"), juce::var ("text") })
    {
        EXPECT_TRUE (parseOnboardingReply (reply).exec_id.isEmpty());
        EXPECT_EQ (parsePullReply (reply).status_code, 0);
        EXPECT_TRUE (parseStatusCheckReply (reply).user_hrtf_info.profile_info.empty());
    }
}

TEST (ReplyParsers, NumbersOutsideInt32CountAsMissing)
{
    // 4294967496 is 2^32 + 200, so cutting it to 32 bits would yield a believable status of 200;
    // it must read as 0 instead. The text "2147483648" is one above the largest int32 and also
    // gives 0, while -2147483648 is the smallest int32 and must survive. 1e19 exceeds even 64-bit
    // integers.
    const auto record = parseStatusCheckReply (juce::JSON::parse (R"({"status_code": 4294967496, "return_code": "1",
        "user_hrtf_info": {"hrtf_allowed": 1e19, "hrtf_requested": -2147483648, "pull_allowed": "2147483648",
                           "hrtf_selection_info": {"image_info_index": -1.0e300}}})"));
    EXPECT_EQ (record.status_code, 0);
    EXPECT_EQ (record.return_code, 1);
    EXPECT_EQ (record.user_hrtf_info.hrtf_allowed, 0);
    EXPECT_EQ (record.user_hrtf_info.hrtf_requested, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ (record.user_hrtf_info.pull_allowed, 0);
    EXPECT_EQ (record.user_hrtf_info.hrtf_selection_info.image_info_index, 0);
}

TEST (ReplyParsers, OnboardingReplyReadsSessionInfo)
{
    const auto record = parseOnboardingReply (juce::JSON::parse (R"({"exec_id": "e1", "return_code": 1,
        "session_url_info": {"onboard_session_id": "new", "session_url": "https://web/app", "qr_image_url": "q"}})"));

    EXPECT_EQ (record.return_code, 1);
    EXPECT_EQ (record.session_url_info.onboard_session_id, "new");
    EXPECT_EQ (record.session_url_info.session_url, "https://web/app");
}

// Plain http passes only if both the address and the configured service are on loopback, so the
// table runs with a loopback service set.
TEST (ServiceAddresses, OnlyHttpsOrLoopbackHttpForLoopbackService)
{
    ::setenv ("TESSARY_SERVICE_URL", "https://127.0.0.1:8443/", 1);
    // In the row with an @, the text before it is user information and the real host follows, so
    // comparing only the start of the address would accept a remote host. Schemes match in either
    // case, and https with no host or with a blank in the address is refused.
    const struct
    {
        const char* address;
        bool allowed;
    } cases[] = {
        { "https://cdn.example.com/file.sofa", true },
        { "HTTPS://cdn.example.com/x", true },
        { "http://127.0.0.1:9000/file", true },
        { "http://localhost/file", true },
        { "http://cdn.example.com/file", false },
        { "http://127.0.0.1@evil.example.com/file", false },
        { "file:///etc/passwd", false },
        { "ftp://host/x", false },
        { "javascript:alert(1)", false },
        { "--help", false },
        { "", false },
        { "https://", false },
        { "https://host/a b", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isAllowedServiceAddress (c.address), c.allowed) << c.address;

    ::setenv ("TESSARY_SERVICE_URL", "https://service.example.com/", 1);
    // The table accepted this same address; only the service setting has changed, so the answer
    // must follow the current value and not one remembered from an earlier call.
    EXPECT_FALSE (isAllowedServiceAddress ("http://127.0.0.1:9000/file"));
    EXPECT_TRUE (isAllowedServiceAddress ("https://127.0.0.1:9000/file"));
    ::unsetenv ("TESSARY_SERVICE_URL");
}
} // namespace
} // namespace tessary::library

namespace tessary::library
{
namespace
{
TEST (DisplayLanguage, TakenFromLocaleSettings)
{
    // LC_ALL wins over LANG unless it is empty. Encoding and modifier are cut off and the
    // underscore becomes a hyphen, so "de_DE.UTF-8@euro" gives "de-DE". C and POSIX name no
    // language and fall back to "en", as does having no setting.
    const struct
    {
        const char* lcAll;
        const char* lang;
        const char* expected;
    } cases[] = {
        { "", "en_US.UTF-8", "en-US" },
        { "de_DE.UTF-8@euro", "en_US.UTF-8", "de-DE" },
        { "", "ja", "ja" },
        { "", "C.UTF-8", "en" },
        { "", "POSIX", "en" },
        { "", "", "en" },
    };

    // LC_MESSAGES ranks between the other two in POSIX, so a value inherited from the shell could
    // decide a row if it were not removed.
    for (const auto& c : cases)
    {
        ::setenv ("LC_ALL", c.lcAll, 1);
        ::unsetenv ("LC_MESSAGES");
        ::setenv ("LANG", c.lang, 1);
        EXPECT_EQ (getSystemDisplayLanguage(), c.expected) << c.lcAll << " / " << c.lang;
    }
}
} // namespace
} // namespace tessary::library
