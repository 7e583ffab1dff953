#include "ui/dialogs/DialogVertical.h"
#include "ui/links/ExternalLink.h"
#include "ui/links/LinkOpener.h"

#include "BrowserStandIns.h"
#include "MessageLoop.h"
#include "UiTestSupport.h"

#include <memory>
#include <optional>
#include <vector>

using namespace tessary;

TEST (ExternalLink, OnlyWebAddressesCount)
{
    struct Case { const char* address; bool web; };
    const Case cases[] = {
        { "https://example.test/help", true },   { "http://example.test", true },
        { "HTTPS://EXAMPLE.TEST/", true },        { "https://", false },
        { "file:///home/user/run.sh", false },    { "javascript:alert(1)", false },
        { "ftp://example.test/x", false },        { "example.test/page", false },
        { "", false },                            { " https://example.test", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isWebAddress (c.address), c.web) << c.address;
}

class LinkButtonInBrowser : public tessary::test::UiTest
{
};

TEST_F (LinkButtonInBrowser, AClickHandsAWebAddressToTheBrowserWithoutTouchingTheState)
{
    for (const char* address : { "https://example.test/noaudio", "file:///etc/passwd" })
    {
        juce::ValueTree appState ("root");
        std::vector<juce::String> handed;
        DialogVertical dialog;
        dialog.setLinkButton (appState, "More Info >>", address, false,
                              [&handed] (const juce::String& url) { handed.push_back (url); });
        dialog.linkButton.onClick();

        EXPECT_EQ (handed, juce::String (address).startsWith ("https") ? std::vector<juce::String> { address }
                                                                       : std::vector<juce::String> {});
        EXPECT_EQ (appState.getNumProperties(), 0);
    }
}

namespace
{
using tessary::test::dispatchUntil;
using tessary::test::OpenerOnPath;
using tessary::test::StandardErrorCapture;

/** A link opener whose failures are listed, on a message loop of its own. */
class LinkOpenerTest : public tessary::test::UiTest
{
protected:
    std::vector<juce::String> failures;
    std::unique_ptr<LinkOpener> opener = std::make_unique<LinkOpener> ([this] (const juce::String& address)
                                                                       { failures.push_back (address); });

    /** Runs the message loop until the opener watches nothing, then until what its workers posted has run. */
    void waitUntilSettled()
    {
        ASSERT_TRUE (dispatchUntil ([this] { return ! opener->isOpening(); }, 30000));
        auto ran = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([ran] { *ran = true; });
        ASSERT_TRUE (dispatchUntil ([ran] { return *ran; }, 30000));
    }
};
} // namespace

TEST_F (LinkOpenerTest, SaysWhenTheBrowserCouldNotBeAskedAndLogsWhy)
{
    const juce::String address ("https://example.test/help?lang=en&x=1");
    const struct
    {
        const char* name;
        std::optional<std::string> opener;
        const char* reason; // none: the browser was asked
    } cases[] {
        { "no opener on the search path", std::nullopt, "xdg-open could not be started" },
        { "the opener finds no browser", "exit 3", "xdg-open exited with status 3" },
        { "the opener is killed", "kill -KILL $$", "xdg-open was ended by signal 9" },
        { "the browser was asked", "[ \"$1\" = '" + address.toStdString() + "' ] || exit 9", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        failures.clear();
        OpenerOnPath path (c.opener);
        StandardErrorCapture standardError;

        opener->open (address);
        waitUntilSettled();

        if (c.reason == nullptr)
        {
            EXPECT_TRUE (failures.empty());
            EXPECT_EQ (standardError.text(), "");
        }
        else
        {
            EXPECT_EQ (failures, std::vector<juce::String> { address });
            EXPECT_EQ (standardError.text(), "Could not open " + address.toStdString() + " in the browser: " + c.reason + "\n");
        }
    }
}

TEST_F (LinkOpenerTest, HandsOverWebAndMailAddressesOnly)
{
    OpenerOnPath path ("exit 3");

    for (const char* address : { "file:///etc/passwd", "", "-https://example.test", "javascript:alert(1)", "mailto:",
                                 "tessary-test:run" })
    {
        opener->open (address);
        EXPECT_FALSE (opener->isOpening()) << address;
    }

    waitUntilSettled();
    EXPECT_TRUE (failures.empty());

    // A mail address goes to the desktop like a web address; this opener says it could not open it.
    opener->open ("MAILTO:offers@example.test?subject=Offer");
    waitUntilSettled();
    EXPECT_EQ (failures, std::vector<juce::String> { "MAILTO:offers@example.test?subject=Offer" });
}

TEST_F (LinkOpenerTest, LetsAnOpenerThatStillRunsGoWhenItGoes)
{
    // An opener may run as long as the browser it started: this one until the test's folder goes.
    OpenerOnPath path (": > \"$0.running\"; while [ -e \"$0\" ]; do /bin/sleep 0.05; done");
    opener->open ("https://example.test/help");
    ASSERT_TRUE (dispatchUntil ([&] { return std::filesystem::exists (path.file ("xdg-open.running")); }, 30000));

    opener = nullptr;

    auto ran = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([ran] { *ran = true; });
    ASSERT_TRUE (dispatchUntil ([ran] { return *ran; }, 30000));
    EXPECT_TRUE (failures.empty());
}
