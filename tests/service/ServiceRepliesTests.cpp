// Support ids, error-text choosers, the internet probe and the application's request context.
#include "service/AppRequestContext.h"
#include "service/JsonPost.h"
#include "service/ServiceReplies.h"
#include "service/ServiceTimeouts.h"

#include "localisation/Localisation.h"
#include "state/AppKeys.h"

#include "LocalService.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tessary
{
namespace
{
// Checks how replies become numbers and how numbers become messages: raw bytes are parsed, codes
// are read leniently, and the choosers turn a status and return code into text. Choosers for
// profile operations also write a button flag into appState, and the internet probe writes its
// message there, so those tests check the tree as well as the returned value. ErrorTextTest
// supplies the tree and the English texts, while the plain tests need neither. The last test
// covers the context the application fills for itself.
const juce::String genericPrefix = "There is an issue retrieving your information. Please try again later, and if the "
                                   "issue does not resolve, contact support with error code: ";

// The two halves may overlap: abcdef gives abcd and cdef, hence abcdcdef, and abcd appears twice.
// Below four characters the id is returned unchanged.
TEST (SupportId, FirstFourAndLastFourCharacters)
{
    const std::vector<std::pair<const char*, const char*>> cases {
        { "0123456789abcdef", "0123cdef" },
        { "abcdefgh", "abcdefgh" },
        { "abcdef", "abcdcdef" },
        { "abcd", "abcdabcd" },
        { "abc", "abc" },
        { "", "" },
    };

    for (const auto& [execId, expected] : cases)
        EXPECT_EQ (makeSupportId (execId), expected) << execId;
}

// A number given as text still counts, and a missing member or a void reply reads as 0. A part
// succeeds with status 200 and return code 1; with return code 4, or as plain text instead of an
// object, it does not.
TEST (ReplyValues, LenientIntegersAndSuccessParts)
{
    const auto reply = juce::JSON::parse (R"({"status_code": "200", "return_code": 1, "part": {"status_code": 200, "return_code": 1},
                                             "bad": {"status_code": 200, "return_code": 4}, "text": "x"})");
    EXPECT_EQ (getReplyInt (reply, "status_code"), 200);
    EXPECT_EQ (getReplyInt (reply, "missing"), 0);
    EXPECT_EQ (getReplyInt (juce::var(), "status_code"), 0);
    EXPECT_TRUE (isSuccessPart (reply["part"]));
    EXPECT_FALSE (isSuccessPart (reply["bad"]));
    EXPECT_FALSE (isSuccessPart (reply["text"]));
    EXPECT_FALSE (isReplyObject (juce::JSON::parse ("[1]")));
}

// Rejected bodies come back as void, the same as no reply. The limit for whole digits lies between
// 18 and 19, bad UTF-8 is refused even after a complete object, and a bare number is no reply. An
// array does pass here, although isReplyObject turns it down.
TEST (ReplyBodies, BodiesTheParserCannotReadSafelyAreNoReply)
{
    const struct
    {
        const char* name;
        // A std::string can hold the invalid UTF-8 bytes and the 100000 brackets built at run
        // time.
        std::string body;
        bool isReply;
    } cases[] = {
        { "object", R"({"status_code": 201, "exec_id": "abcd"})", true },
        { "array", "[1, 2]", true },
        { "18-digit code", R"({"status_code": 999999999999999999})", true },
        { "19-digit code", R"({"status_code": 1234567890123456789})", false },
        { "20 digits before a fraction", R"({"status_code": 12345678901234567890.5})", false },
        { "exponent beyond int", R"({"status_code": 1e99999999999})", false },
        { "overlong UTF-8 in a text", "{\"message\": \"\xC0\xAF\"}", false },
        { "truncated UTF-8 after the object", "{\"message\": \"ok\"}\xF0\x9F\x98", false },
        { "nesting 100000 deep", std::string (100000, '['), false },
        { "a number", "42", false },
    };

    for (const auto& c : cases)
    {
        // The size is passed explicitly, so the parser gets exactly these bytes with no
        // terminating zero.
        const juce::MemoryBlock body (c.body.data(), c.body.size());
        EXPECT_EQ (! parseReplyBody (body, 200).isVoid(), c.isReply) << c.name;
    }

    const auto body = std::string (R"({"exec_id": "x"})");
    // The body has no status_code of its own, so the HTTP status passed as second argument, 503,
    // must appear in its place.
    EXPECT_EQ (getReplyInt (parseReplyBody (juce::MemoryBlock (body.data(), body.size()), 503), "status_code"), 503);
}

// Anything that does not fit an int gives 0 instead of wrapping: 3000000000 is above 2147483647
// and reads as 0. The lowest int is still accepted, even as text, and 2147483647.9 loses its
// fraction and so stays in range. An object is not a number and also gives 0.
TEST (ReplyValues, CodesOutsideIntReadAsMissing)
{
    const auto reply = juce::JSON::parse (R"({"a": 3000000000, "b": -3000000000, "c": 1e300, "d": "-2147483648",
                                             "e": "99999999999999999999", "f": 2147483647.9, "g": {"x": 1}})");
    EXPECT_EQ (getReplyInt (reply, "a"), 0);
    EXPECT_EQ (getReplyInt (reply, "b"), 0);
    EXPECT_EQ (getReplyInt (reply, "c"), 0);
    EXPECT_EQ (getReplyInt (reply, "d"), std::numeric_limits<int>::min());
    EXPECT_EQ (getReplyInt (reply, "e"), 0);
    EXPECT_EQ (getReplyInt (reply, "f"), 2147483647);
    EXPECT_EQ (getReplyInt (reply, "g"), 0);
}

class ErrorTextTest : public ::testing::Test
{
protected:
    void SetUp() override { installTranslation (LanguageId::english); }
    juce::ValueTree appState { "root" };
};

// Status 400, 401 and 403 share one text here, with return codes 0, 5 and 1. Status 500 has its
// own text only for return code 1; return code 2 falls through to the general text with the
// support id, as do two zeros, where an empty id leaves nothing after the colon.
TEST_F (ErrorTextTest, QrTexts)
{
    const juce::String unexpected = "Unexpected error. Please contact support@kavrel.example.";
    EXPECT_EQ (getQrErrorText (400, 0, "S"), unexpected);
    EXPECT_EQ (getQrErrorText (401, 5, "S"), unexpected);
    EXPECT_EQ (getQrErrorText (403, 1, "S"), unexpected);
    EXPECT_EQ (getQrErrorText (500, 1, "S"), "Error generating QR code. Please wait and try again.");
    EXPECT_EQ (getQrErrorText (500, 2, "abcd1234"), genericPrefix + "abcd1234");
    EXPECT_EQ (getQrErrorText (0, 0, ""), genericPrefix);
}

// The same codes mean different things to each chooser: 403 with 3 is a wrong character when
// renaming, a missing profile when selecting and the only profile when removing. Return codes
// count only together with the status, so 401 with 3 gives the general text on removal. The three
// texts that end in a space are the ones that switch the button on.
TEST_F (ErrorTextTest, ProfileOperationTextsAndTheRefreshButton)
{
    using Chooser = juce::String (*) (juce::ValueTree, int, int, const juce::String&);
    struct Case
    {
        const char* name;
        Chooser chooser;
        int status, returnCode;
        juce::String text;
        bool button;
    };

    const std::vector<Case> cases {
        { "rename taken", getRenameErrorText, 403, 2, "This name is already taken. Please create a new profile name.", false },
        { "rename letters", getRenameErrorText, 403, 3, "Names may only contain letters and numbers, please try again.", false },
        { "rename missing", getRenameErrorText, 403, 4, "Profile does not exist. ", true },
        { "rename other", getRenameErrorText, 403, 1, genericPrefix + "SUPP0RT1", false },
        { "select selected", getSelectErrorText, 403, 1, "This profile is already selected. Please refresh this page or select another profile.", false },
        { "select missing", getSelectErrorText, 403, 3, "Profile does not exist. ", true },
        { "select top-level 500", getSelectErrorText, 500, -1, genericPrefix + "SUPP0RT1", false },
        { "remove removed", getRemoveErrorText, 403, 1, "Your profile was already removed. ", true },
        { "remove only one", getRemoveErrorText, 403, 3, "This is your only profile, so it can't be removed. Please add another profile first and try again.", false },
        { "remove other", getRemoveErrorText, 401, 3, genericPrefix + "SUPP0RT1", false },
    };

    for (const auto& c : cases)
    {
        // Starts from the opposite value, so a chooser that failed to write the flag would be
        // noticed for true as well as for false.
        appState.setProperty (AppStateKeys::TEMP_ShowProfileUpdateErrorButton, ! c.button, nullptr);
        EXPECT_EQ (c.chooser (appState, c.status, c.returnCode, "SUPP0RT1"), c.text) << c.name;
        EXPECT_EQ (static_cast<bool> (appState[AppStateKeys::TEMP_ShowProfileUpdateErrorButton]), c.button) << c.name;
    }
}

// Writing false first means that listeners see a change to true even when the button was already
// showing.
TEST_F (ErrorTextTest, ButtonIsWrittenFalseBeforeTrue)
{
    struct Recorder : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override
        {
            // Other properties of the tree are ignored, so only writes to the button flag are
            // recorded.
            if (key == AppStateKeys::TEMP_ShowProfileUpdateErrorButton)
                seen.push_back (static_cast<bool> (tree[key]));
        }
        std::vector<bool> seen;
    } recorder;

    // A ValueTree reports a property only when its value changes. Starting from true makes both
    // writes visible; from false, the first one would pass unnoticed. The listener is added
    // afterwards so that this setup is not recorded.
    appState.setProperty (AppStateKeys::TEMP_ShowProfileUpdateErrorButton, true, nullptr);
    appState.addListener (&recorder);
    getSelectErrorText (appState, 403, 3, "x");
    // The recorder is a local object while the tree belongs to the fixture and outlives it, so it
    // has to be taken off the tree before the test returns.
    appState.removeListener (&recorder);
    EXPECT_EQ (recorder.seen, (std::vector<bool> { false, true }));
}

// The inner block controls the lifetime of the service: the first probe runs while it exists, the
// second after its destructor.
TEST_F (ErrorTextTest, ProbeSetsAndClearsTheNoInternetText)
{
    setRequestTimeoutMs (3000);
    {
        test::LocalService service;
        service.useForThisProcess();
        // A leftover message is needed to show that a successful probe clears it and does not
        // merely leave it alone.
        appState.setProperty (AppStateKeys::TEMP_NoInternetErrorMessage, "old text", nullptr);
        EXPECT_TRUE (checkInternetConnection (appState));
        EXPECT_EQ (appState[AppStateKeys::TEMP_NoInternetErrorMessage].toString(), "");
    }

    // The service is gone now, so the probe page cannot be read.
    EXPECT_FALSE (checkInternetConnection (appState));
    EXPECT_EQ (appState[AppStateKeys::TEMP_NoInternetErrorMessage].toString(),
               "Please check your internet connection and try again.  If the issue does not resolve, contact support "
               "with Support ID RESCON");
}

// The service has to be in place before the context is constructed, because the constructor takes
// address and key from the settings. It uses the application's key, not the library's.
TEST (AppContext, IdentityFromSettingsAndDevice)
{
    test::LocalService service;
    service.useForThisProcess();
    const AppRequestContext context;

    EXPECT_EQ (context.base_url, juce::String (service.baseUrl()));
    EXPECT_EQ (context.client_key, juce::String (service.appClientKey()));
    EXPECT_EQ (context.client_name, "northgale_desktop_app");
    EXPECT_EQ (context.product_name, "TessaryBVCppLibrary");
    EXPECT_EQ (context.product_version, "2.3.0.7");
    EXPECT_EQ (context.device_type, "Windows (Desktop)");
    // Region and device id depend on the machine running the test, so only their form is checked.
    EXPECT_EQ (context.user_region.length(), 2);
    EXPECT_TRUE (context.device_id.startsWith ("W") || context.device_id.startsWith ("J"));
    // Session and switches stay unset, leaving each request to turn on what it needs.
    EXPECT_TRUE (context.onboard_session_id.isEmpty());
    EXPECT_FALSE (context.user_hrtf_info_fetch);
}
} // namespace
} // namespace tessary
