#include "ui/dialogs/DialogVertical.h"
#include "ui/links/ExternalLink.h"

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "UiTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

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
