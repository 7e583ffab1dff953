// Request bodies, paths and language: compared with bodies written out by hand, member order included.
#include "service/JsonPost.h"
#include "service/ServiceRequests.h"

#include <gtest/gtest.h>

namespace tessary
{
namespace
{
// Feeds request contexts to the body, path and address builders and compares what comes back with
// literal JSON or address text. makeFilledContext supplies the starting context, and each test
// then sets the sessions, users or switches it is about. The builders return a juce::var, which
// oneLine turns into text, so a member that is added, lost or moved changes the string and fails
// the comparison. The tests share no mutable state and can run in any order.
std::string oneLine (const juce::var& body)
{
    // The second argument asks JUCE for the single-line form, which puts one space after each
    // colon and comma; the expected literals are spaced the same way.
    return juce::JSON::toString (body, true).toStdString();
}

// Sets the identity fields and the three current ids but leaves session, user, game id and
// switches at their defaults. Tests depend on that: a default user id here would turn the expected
// empty user_info into a filled one. The context is returned by value, so changes stay within one
// test.
ServiceRequestContext makeFilledContext()
{
    ServiceRequestContext context;
    context.base_url = "https://service.test/";
    context.client_key = "0123456789abcdef0123456789abcdef";
    context.client_name = "northgale_desktop_app";
    context.device_id = "W0123ABCDE";
    // The values from here to user_region are expected only in the device_info of the status
    // check; the other bodies with a device_info carry device_id alone.
    context.cpu_model = "cpu";
    context.cpu_vendor = "vendor";
    context.os_name = "os";
    context.device_type = "Windows Desktop";
    context.user_region = "US";
    context.product_name = "TessaryBVCppLibrary";
    context.product_version = "2.3.0.7";
    // These ids are expected under their own names in tessary_update_check, and as tessary_id,
    // hrtf_id and img_id in the on-file report.
    context.current_tessary_id = "t1";
    context.current_hrtf_id = "h1";
    context.current_img_id = "i1";
    return context;
}

// With no user ids the user info is an empty object rather than a missing value, while an empty
// game id drops its member altogether.
TEST (CommonBodyObjects, EmptyOptionalFieldsGiveEmptyUserInfoAndTwoProductMembers)
{
    const auto context = makeFilledContext();
    EXPECT_EQ (oneLine (makeUserInfo (context)), "{}");
    EXPECT_EQ (oneLine (makeProductInfo (context)),
               R"({"product_name": "TessaryBVCppLibrary", "product_version": "2.3.0.7"})");
    // The context also holds cpu, os and region values, so this shows that makeDeviceInfo leaves
    // them out.
    EXPECT_EQ (oneLine (makeDeviceInfo (context)), R"({"device_id": "W0123ABCDE"})");
}

TEST (CommonBodyObjects, OptionalFieldsAppearInOrderWhenSet)
{
    auto context = makeFilledContext();
    context.user_id = "u";
    context.onboard_user_id = "o";
    context.game_id = "g";
    EXPECT_EQ (oneLine (makeUserInfo (context)), R"({"user_id": "u", "onboard_user_id": "o"})");
    EXPECT_EQ (oneLine (makeProductInfo (context)),
               R"({"product_name": "TessaryBVCppLibrary", "product_version": "2.3.0.7", "game_id": "g"})");
}

// Values 2 to 5 select ja, es, de and fr. Everything else in the table gives en: 1 itself, the
// neighbours 0 and 6, a negative number, a very large one and a property that is not there.
TEST (RequestLanguage, MapsUiLanguageAndFallsBackToEnglish)
{
    const std::vector<std::pair<juce::var, const char*>> cases {
        { juce::var(), "en" }, { 1, "en" }, { 2, "ja" }, { 3, "es" }, { 4, "de" }, { 5, "fr" },
        { 6, "en" }, { 99999999, "en" }, { 0, "en" }, { -2, "en" },
    };

    for (const auto& [language, expected] : cases)
    {
        juce::ValueTree appState ("root");

        // A void entry stands for an absent property, so nothing is set for it; storing a void
        // value would be a different case from the property not existing.
        if (! language.isVoid())
            appState.setProperty ("UILanguage", language, nullptr);

        ServiceRequestContext context;
        setRequestLanguage (appState, context);
        EXPECT_EQ (context.user_language, expected) << language.toString();
    }
}

// Scheme, host and port come from the base, while path and query come from the second argument.
// For example, a base with port 8443 and path /api/v2/ keeps the port but loses /api/v2/, and a
// query on the base is dropped. Exactly one slash separates host and path whether both sides, one
// side or neither bring one.
TEST (RequestAddress, PathReplacesTheBasePathWithOrWithoutLeadingSlash)
{
    const std::vector<std::tuple<const char*, const char*, const char*>> cases {
        { "https://host/", "/v1.0/hrtf-info-update?client_name=a", "https://host/v1.0/hrtf-info-update?client_name=a" },
        { "https://host", "/v1.0/hrtf-info-update?client_name=a", "https://host/v1.0/hrtf-info-update?client_name=a" },
        { "https://host/", "v1.0/hrtf-info-update?client_name=a", "https://host/v1.0/hrtf-info-update?client_name=a" },
        { "https://host", "v1.0/resources", "https://host/v1.0/resources" },
        { "https://host:8443/api/v2/", "status-check/v1.0", "https://host:8443/status-check/v1.0" },
        { "https://host?x=1", "status-check/v1.0", "https://host/status-check/v1.0" },
    };

    for (const auto& [base, path, expected] : cases)
        EXPECT_EQ (makeRequestAddress (base, path), expected) << base << " + " << path;
}

TEST (RequestAddress, ClientNameBecomesAnUnescapedQueryOnlyWhenNotEmpty)
{
    auto context = makeFilledContext();
    EXPECT_EQ (makeRequestPath (context, "status-check/v1.0"), "status-check/v1.0?client_name=northgale_desktop_app");
    // The space must come through as a space, because the path builder does no percent-encoding.
    context.client_name = "a b";
    EXPECT_EQ (makeRequestPath (context, "v1.0/resources"), "v1.0/resources?client_name=a b");
    // An empty name removes the question mark as well, not just the value.
    context.client_name = "";
    EXPECT_EQ (makeRequestPath (context, "v1.0/resources"), "v1.0/resources");
}

// Line breaks show the multi-line form; parsing the text and printing it again on one line then
// shows that only the layout differs, with members and their order unchanged.
TEST (RequestBody, SerialisedInTheMultiLineForm)
{
    const auto text = serialiseRequestBody (makeResourcesRequestBody (makeFilledContext()));
    EXPECT_TRUE (text.contains ("\n"));
    EXPECT_EQ (oneLine (juce::JSON::parse (text)), oneLine (makeResourcesRequestBody (makeFilledContext())));
}

// Switched-off sub-requests are still sent with enable 0 instead of being left out.
// tessary_update_check and generic_hrtf_update_check keep their params even then, while
// resources_update_check has none until it is on. The place of enable also varies: first in
// tessary_update_check, last in software_update_check and generic_hrtf_update_check.
TEST (StatusCheckBody, AllSwitchesOffWithoutSessionSendsUserInfoAndEverySubRequest)
{
    EXPECT_EQ (oneLine (makeStatusCheckBody (makeFilledContext())),
               R"({"client_key": "0123456789abcdef0123456789abcdef", "user_info": {}, )"
               R"("device_info": {"device_id": "W0123ABCDE", "cpu_model": "cpu", "cpu_vendor": "vendor", "os_name": "os", "device_type": "Windows Desktop", "user_region": "US"}, )"
               R"("product_info": {"product_name": "TessaryBVCppLibrary", "product_version": "2.3.0.7"}, )"
               R"("user_hrtf_info_fetch": {"enable": 0}, "in_app_messages_fetch": {"enable": 0}, "hrtf_submission_check": {"enable": 0}, )"
               R"("tessary_update_check": {"enable": 0, "params": {"current_tessary_id": "t1", "current_hrtf_id": "h1", "current_img_id": "i1"}}, )"
               R"("software_update_check": {"product_name": "TessaryBVCppLibrary", "product_version": "2.3.0.7", "enable": 0}, )"
               R"("resources_update_check": {"enable": 0}, )"
               R"("generic_hrtf_update_check": {"params": {"current_generic_hrtf_id": ""}, "enable": 0}})");
}

// With a session id set, onboard_session_info takes the place that user_info has in the body
// without a session.
TEST (StatusCheckBody, SessionAndEverySwitchOn)
{
    auto context = makeFilledContext();
    // The text -1 is not empty, so the builder treats it as a session and sends it unchanged.
    context.onboard_session_id = "-1";
    // selection_scheme is no sub-request of its own: it adds the client_local_selection member to
    // the params of tessary_update_check.
    context.software_update_check = context.tessary_update_check = context.selection_scheme = true;
    context.user_hrtf_info_fetch = context.resources_update_check = context.in_app_messages_fetch = true;
    context.hrtf_submission_check = context.generic_hrtf_update_check = true;
    context.current_generic_hrtf_id = "gen";
    // zeta goes in before alpha, yet the expected body lists alpha first, so the output follows
    // the names and not the order of insertion.
    context.resource_versions["zeta"] = { "csv", "1.0" };
    context.resource_versions["alpha"] = { "json", "2.0" };

    EXPECT_EQ (oneLine (makeStatusCheckBody (context)),
               R"({"client_key": "0123456789abcdef0123456789abcdef", "onboard_session_info": {"onboard_session_id": "-1"}, )"
               R"("device_info": {"device_id": "W0123ABCDE", "cpu_model": "cpu", "cpu_vendor": "vendor", "os_name": "os", "device_type": "Windows Desktop", "user_region": "US"}, )"
               R"("product_info": {"product_name": "TessaryBVCppLibrary", "product_version": "2.3.0.7"}, )"
               R"("user_hrtf_info_fetch": {"enable": 1}, "in_app_messages_fetch": {"enable": 1}, "hrtf_submission_check": {"enable": 1}, )"
               R"("tessary_update_check": {"enable": 1, "params": {"current_tessary_id": "t1", "current_hrtf_id": "h1", "current_img_id": "i1", "selection_scheme": "client_local_selection"}}, )"
               R"("software_update_check": {"product_name": "TessaryBVCppLibrary", "product_version": "2.3.0.7", "enable": 1}, )"
               R"("resources_update_check": {"enable": 1, "params": {"resources_info": {"alpha": {"file_type": "json", "file_version": "2.0"}, "zeta": {"file_type": "csv", "file_version": "1.0"}}}}, )"
               R"("generic_hrtf_update_check": {"params": {"current_generic_hrtf_id": "gen"}, "enable": 1}})");
}

// Switching the check on adds params even when no versions are known, with resources_info as an
// empty object; switched off, the same part is just enable 0.
TEST (StatusCheckBody, ResourcesSwitchWithoutVersionsSendsEmptyResourcesInfo)
{
    auto context = makeFilledContext();
    context.resources_update_check = true;
    const auto body = makeStatusCheckBody (context);
    EXPECT_EQ (oneLine (body["resources_update_check"]), R"({"enable": 1, "params": {"resources_info": {}}})");
}

// Each of the four operations adds its own part to hrtf_info, but update_profile_info comes first
// in all of them, with enable 0 when no rename is meant. Its params depend on image_info being
// filled, not on its switch.
TEST (HrtfInfoUpdateBody, SelectRenameRemoveAndOnFileShapes)
{
    const std::string prefix = R"({"client_key": "0123456789abcdef0123456789abcdef", )"
                               R"("product_info": {"product_name": "TessaryBVCppLibrary", "product_version": "2.3.0.7"}, )"
                               R"("device_info": {"device_id": "W0123ABCDE"}, "onboard_session_info": {"onboard_session_id": "s1"}, )";

    // Wraps the single entry in an array, since image_info is expected as a JSON list even for one
    // profile.
    auto profile = [] (const char* id, const char* name) {
        auto entry = makeJsonObject();
        addMember (entry, "img_id", id);
        addMember (entry, "updated_name", name);
        return juce::var (juce::Array<juce::var> { entry });
    };

    // Selecting also sends the filled image_info, so update_profile_info has params although its
    // enable is 0; the target id goes into update_hrtf_selection_info.
    auto select = makeFilledContext();
    select.onboard_session_id = "s1";
    select.update_hrtf_selection_info = true;
    select.target_img_id = "img2";
    select.image_info = profile ("img2", "Old");
    EXPECT_EQ (oneLine (makeHrtfInfoUpdateBody (select)),
               prefix + R"("hrtf_info": {"update_profile_info": {"enable": 0, "params": {"image_info": [{"img_id": "img2", "updated_name": "Old"}]}}, )"
                        R"("update_hrtf_selection_info": {"enable": 1, "params": {"img_id": "img2"}}}})");

    // A rename carries id and new name inside the image_info entry and adds no second part for
    // target_img_id.
    auto rename = makeFilledContext();
    rename.onboard_session_id = "s1";
    rename.update_profile_info = true;
    rename.target_img_id = "img1";
    rename.image_info = profile ("img1", "New");
    EXPECT_EQ (oneLine (makeHrtfInfoUpdateBody (rename)),
               prefix + R"("hrtf_info": {"update_profile_info": {"enable": 1, "params": {"image_info": [{"img_id": "img1", "updated_name": "New"}]}}}})");

    // image_info is left unset here, which reduces update_profile_info to enable 0 without params.
    auto remove = makeFilledContext();
    remove.onboard_session_id = "s1";
    remove.remove_profile_info = true;
    remove.target_img_id = "img3";
    EXPECT_EQ (oneLine (makeHrtfInfoUpdateBody (remove)),
               prefix + R"("hrtf_info": {"update_profile_info": {"enable": 0}, "remove_profile_info": {"enable": 1, "params": {"img_id": "img3"}}}})");

    auto onFile = makeFilledContext();
    onFile.onboard_session_id = "s1";
    onFile.update_hrtf_on_file_info = true;
    // An empty tessary id must still be sent as an empty string; the other two ids come from the
    // filled context.
    onFile.current_tessary_id = "";
    EXPECT_EQ (oneLine (makeHrtfInfoUpdateBody (onFile)),
               prefix + R"("hrtf_info": {"update_profile_info": {"enable": 0}, "update_hrtf_on_file_info": {"enable": 1, "params": {"hrtf_id": "h1", "img_id": "i1", "tessary_id": ""}}}})");
}

// user_info closes right after user_id, so an onboard_user_id written into it would break the
// match, although the context has one. Only the start of the body is compared.
TEST (HrtfInfoUpdateBody, UserIdComesFirstAndAlone)
{
    auto context = makeFilledContext();
    context.user_id = "u";
    context.onboard_user_id = "o";
    EXPECT_TRUE (oneLine (makeHrtfInfoUpdateBody (context)).starts_with (R"({"user_info": {"user_id": "u"}, "client_key")"));
}

// The session part needs both a session id and a language: s1 with an empty language gives neither
// session nor user part. The language moves into user_info only when there is a user and no
// session; with s1, fr and u it goes to the session part, and user_info holds the id alone.
TEST (QrCodeBody, SessionAndLanguageDecideTheFirstMembers)
{
    const std::string tail = R"("client_key": "0123456789abcdef0123456789abcdef", )"
                             R"("product_info": {"product_name": "TessaryBVCppLibrary", "product_version": "2.3.0.7"}})";
    struct Case { const char* session; const char* language; const char* user; std::string expected; };
    const std::vector<Case> cases {
        { "s1", "ja", "", R"({"onboard_session_info": {"onboard_session_id": "s1", "onboard_session_language": "ja"}, )" + tail },
        { "s1", "", "", "{" + tail },
        { "", "en", "", "{" + tail },
        { "", "en", "u", R"({"user_info": {"user_id": "u", "user_language": "en"}, )" + tail },
        { "s1", "fr", "u", R"({"onboard_session_info": {"onboard_session_id": "s1", "onboard_session_language": "fr"}, "user_info": {"user_id": "u"}, )" + tail },
    };

    for (const auto& c : cases)
    {
        // A fresh context for each row keeps the session, language and user of one case out of the
        // next.
        auto context = makeFilledContext();
        context.onboard_session_id = c.session;
        context.user_language = c.language;
        context.user_id = c.user;
        EXPECT_EQ (oneLine (makeQrCodeRequestBody (context)), c.expected) << c.session << "/" << c.language << "/" << c.user;
    }
}

// The headphones version 0.0.1 comes from the builder, as the context names no resource versions.
// user_info stays in the body as an empty object.
TEST (ResourcesBody, FixedVersionAndEmptyUserInfo)
{
    EXPECT_EQ (oneLine (makeResourcesRequestBody (makeFilledContext())),
               R"({"client_key": "0123456789abcdef0123456789abcdef", "user_info": {}, )"
               R"("product_info": {"product_name": "TessaryBVCppLibrary", "product_version": "2.3.0.7"}, )"
               R"("resource_info": {"static_file_info": {"current_version": {"headphones": "0.0.1"}}}})");
}
} // namespace
} // namespace tessary
