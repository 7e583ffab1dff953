#include "ui/dialogs/DialogVertical.h"
#include "ui/links/ExternalLink.h"
#include "ui/links/LinkOpener.h"

#include "BrowserStandIns.h"
#include "MessageLoop.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "UiTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

using namespace tessary;

namespace
{
namespace fs = std::filesystem;

/** An "xdg-open" in a fresh folder put first on PATH, which writes the address it is given to a file. */
class BrowserRecorder
{
public:
    BrowserRecorder()
    {
        const auto script = folder.path() / "xdg-open";
        std::ofstream (script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"$(dirname \"$0\")/opened.tmp\"\n"
                                  "mv \"$(dirname \"$0\")/opened.tmp\" \"$(dirname \"$0\")/opened\"\n";
        fs::permissions (script, fs::perms::owner_all);
    }

    /** What the browser was asked to open, waiting up to 10 s for the opener to run; empty when nothing. */
    std::string opened (int waitMs = 10000) const
    {
        const auto record = folder.path() / "opened";
        for (int waited = 0; ! fs::exists (record) && waited < waitMs; waited += 20)
            juce::Thread::sleep (20);

        std::ifstream in (record);
        return { std::istreambuf_iterator<char> (in), {} };
    }

private:
    tessary::test::TemporaryDirectory folder;
    tessary::test::ScopedEnvironment path { "PATH", folder.path().string() + ":" + std::getenv ("PATH") };
};
} // namespace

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

TEST (ExternalLink, TheBrowserGetsWebAddressesOnly)
{
    {
        BrowserRecorder browser;
        EXPECT_FALSE (openExternalLink ("file:///etc/passwd"));
        EXPECT_EQ (browser.opened (300), "");
    }
    {
        BrowserRecorder browser;
        EXPECT_TRUE (openExternalLink ("https://example.test/help?lang=en&x=1"));
        EXPECT_EQ (browser.opened(), "https://example.test/help?lang=en&x=1\n");
    }
}

class LinkButtonInBrowser : public tessary::test::UiTest
{
};

TEST_F (LinkButtonInBrowser, ClickOpensTheAddressWithoutTouchingTheState)
{
    BrowserRecorder browser;
    juce::ValueTree appState ("root");
    DialogVertical dialog;
    dialog.setLinkButton (appState, "More Info >>", "https://example.test/noaudio", false);
    dialog.linkButton.onClick();

    EXPECT_EQ (browser.opened(), "https://example.test/noaudio\n");
    EXPECT_EQ (appState.getNumProperties(), 0);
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

TEST_F (LinkOpenerTest, HandsOverWebAddressesOnly)
{
    OpenerOnPath path ("exit 3");

    for (const char* address : { "file:///etc/passwd", "", "-https://example.test", "javascript:alert(1)" })
    {
        opener->open (address);
        EXPECT_FALSE (opener->isOpening()) << address;
    }

    waitUntilSettled();
    EXPECT_TRUE (failures.empty());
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
