// The web-app address and its launcher against the local service, through the public C header.
#include "SyncFixture.h"

#include <thread>

namespace tessary::test
{
namespace
{
class WebAppTest : public SyncFixture
{
protected:
    /** Puts a stand-in "xdg-open" first on PATH that writes its arguments into a file. */
    juce::File installFakeBrowserOpener()
    {
        const auto bin = data.file ("bin");
        const auto opened = LibraryDataFolder::writeRecordingScript (bin.getChildFile ("xdg-open"), data.file ("opened.txt"));
        const auto* path = std::getenv ("PATH");
        ::setenv ("PATH", (bin.getFullPathName() + ":" + (path != nullptr ? path : "")).toRawUTF8(), 1);
        return opened;
    }
};

// Two calls for one session must cause two requests, so a stored address is no substitute for
// asking. The session file keeps a marker in place of the address.
TEST_F (WebAppTest, AsksServiceEachTimeAndRecordsHandOut)
{
    const juce::String first (getKavrelWebAppURL ("web-1", "de"));
    const juce::String again (getKavrelWebAppURL ("web-1", nullptr));

    EXPECT_EQ (first, juce::String (service.url ("session/web-1")));
    EXPECT_EQ (again, first);
    const auto requests = service.requestsTo ("v1.0/onboarding-sessions");
    ASSERT_EQ (requests.size(), 2);
    EXPECT_EQ (juce::JSON::parse (requests[0]["body"].toString())["user_info"]["user_language"].toString(), "de");
    EXPECT_EQ (storedSessions()["web-1"]["session_url"].toString(), "redacted_1");
}

// A dropped request gives an empty string, not null, for an unknown session. A known session falls
// back to the text stored for it.
TEST_F (WebAppTest, WithoutReplyGivesStoredMarkerOrNothing)
{
    service.fail ({ { "endpoint", "v1.0/onboarding-sessions" }, { "mode", "drop" } });
    EXPECT_STREQ (getKavrelWebAppURL ("none", "en"), "");

    data.writeSessionJson (R"({"known": {"session_url": "redacted_0"}})");
    EXPECT_STREQ (getKavrelWebAppURL ("known", "en"), "redacted_0");
}

TEST_F (WebAppTest, AddressThatIsNotHttpsIsNotUsed)
{
    for (const auto* address : { "http://web.example.com/app", "file:///etc/passwd", "--new-window" })
    {
        // Clears the rule of the previous round, so that this round's reply carries the address
        // under test.
        service.clearFailures();
        service.fail ({ { "endpoint", "v1.0/onboarding-sessions" }, { "mode", "body" },
                        { "body", LocalService::object ({ { "exec_id", "abcdefghij" },
                                                          { "session_url_info", LocalService::object ({ { "onboard_session_id", "x" },
                                                                                                        { "session_url", address } }) } }) } });
        EXPECT_STREQ (getKavrelWebAppURL ("x", "en"), "") << address;
        EXPECT_FALSE (launchKavrelWebApp ("x", "en")) << address;
    }

    // A refused address must leave no session behind either.
    EXPECT_EQ (getLocalSessionIDCount(), 0);
}

TEST_F (WebAppTest, EachThreadKeepsItsOwnText)
{
    const char* mine = getKavrelWebAppURL ("thread-a", "en");
    const juce::String expected (mine);

    std::string other;
    // The text is copied inside the thread, because per-thread storage ends with its thread.
    // Joining at once orders that write before the reads below.
    std::thread ([&] { other = getKavrelWebAppURL ("thread-b", "en"); }).join();

    EXPECT_EQ (juce::String (mine), expected);
    EXPECT_EQ (juce::String (other), juce::String (service.url ("session/thread-b")));
}

TEST_F (WebAppTest, LaunchOpensAddressInBrowser)
{
    const auto opened = installFakeBrowserOpener();

    EXPECT_TRUE (launchKavrelWebApp ("web-2", "en"));
    // The opener is a process of its own, so the test waits for its file. The address must arrive
    // unchanged after the line "1".
    EXPECT_EQ (LibraryDataFolder::waitForText (opened), "1\n" + juce::String (service.url ("session/web-2")));
}
} // namespace
} // namespace tessary::test
