/*
 * Checks which addresses count as web links, what a mail address loses before it is handed over,
 * how hand-overs asked for by a page are spaced, and how LinkOpener reports an opener that fails.
 * The first tests call the functions and the pace object directly. The LinkOpener tests start real
 * processes: the string given to OpenerOnPath is the shell script that runs as xdg-open. Results
 * come back through the message loop, so a test opens an address, dispatches until the opener has
 * settled, and then reads the listed failures or the file the script wrote.
 */
#include "ui/dialogs/DialogVertical.h"
#include "ui/links/ExternalLink.h"
#include "ui/links/HandOverPace.h"
#include "ui/links/LinkOpener.h"

#include "BrowserStandIns.h"
#include "MessageLoop.h"
#include "UiTestSupport.h"

#include <fstream>
#include <memory>
#include <optional>
#include <string>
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

TEST (ExternalLink, AMailAddressLosesTheFilesItNamesToAttachAndKeepsTheRest)
{
    struct Case
    {
        const char* name;
        const char* address;
        const char* handedOver; // none: the address as it is
    };
    // Fields are split at "&" before their names are unescaped: "%61ttach" counts as "attach",
    // while "a%26attach%3D" stays one value. The fields that remain keep their order and
    // separators. In EmptyFields the four fields are "subject=Offer", an empty one, the attach
    // field and another empty one; dropping the third leaves "subject=Offer&&". When no field is
    // left, the "?" goes too.
    const Case cases[] = {
        { "NoFields", "mailto:offers@example.test", nullptr },
        { "OtherFields", "mailto:offers@example.test?subject=Offer&body=Hello%20there", nullptr },
        { "Attach", "mailto:offers@example.test?attach=/etc/passwd", "mailto:offers@example.test" },
        { "AttachmentAmongOthers", "mailto:offers@example.test?subject=Offer&attachment=file:///etc/passwd&body=Hi",
          "mailto:offers@example.test?subject=Offer&body=Hi" },
        { "AnyCase", "MAILTO:offers@example.test?ATTACH=/etc/passwd&Attachment=/etc/shadow&cc=a@example.test",
          "MAILTO:offers@example.test?cc=a@example.test" },
        { "EscapedNames", "mailto:offers@example.test?%61ttach=/etc/passwd&att%41CHment=/etc/shadow&subject=Offer",
          "mailto:offers@example.test?subject=Offer" },
        { "WithoutAValue", "mailto:offers@example.test?attach&subject=Offer", "mailto:offers@example.test?subject=Offer" },
        { "Repeated", "mailto:offers@example.test?attach=a&attach=b&attachment=c", "mailto:offers@example.test" },
        { "NamesThatOnlyLookLikeIt", "mailto:offers@example.test?attached=x&xattach=y&attach%20=z&body=attach=w", nullptr },
        { "AValueThatSpellsAField", "mailto:offers@example.test?subject=a%26attach%3D/etc/passwd", nullptr },
        { "EmptyFields", "mailto:offers@example.test?subject=Offer&&attach=/etc/passwd&", "mailto:offers@example.test?subject=Offer&&" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (withoutAttachments (c.address), c.handedOver != nullptr ? c.handedOver : c.address) << c.name;
}

TEST (HandOverPace, AdmitsOneAtATimeAndOneInEachGap)
{
    using namespace std::chrono_literals;
    struct Step
    {
        std::chrono::milliseconds at;
        // Told by the caller at each request; the time since the last admission does not decide
        // it.
        bool earlierUnderWay;
        bool admitted;
    };
    // The steps share one pace, so their order matters: each result depends on what was admitted
    // before. The gap is 1000 ms and its end is included, so 999 ms is refused and 1000 ms is not.
    // The admission at 1000 ms makes 2000 ms the next possible one, although 1500 ms was refused
    // in between.
    const Step steps[] = {
        { 0ms, false, true },      // the first
        { 0ms, false, false },     // the same moment
        { 999ms, false, false },   // within the gap
        { 1000ms, true, false },   // the gap passed, but the last one still runs
        { 1000ms, false, true },   // the gap passed, the last one done
        { 1500ms, false, false },  // counted from the last one admitted, not from a refused one
        { 2000ms, false, true },
        { 60000ms, true, false },  // however long the last one runs
    };

    HandOverPace pace;
    // Times are passed in as offsets from one start, so a minute of steps runs without sleeping.
    const auto start = HandOverPace::Clock::now();
    for (const auto& step : steps)
        EXPECT_EQ (pace.admit (start + step.at, step.earlierUnderWay), step.admitted)
            << step.at.count() << " ms, " << (step.earlierUnderWay ? "the last one under way" : "the last one done");
}

class LinkButtonInBrowser : public tessary::test::UiTest
{
};

TEST_F (LinkButtonInBrowser, AClickHandsAWebAddressToTheBrowserWithoutTouchingTheState)
{
    for (const char* address : { "https://example.test/noaudio", "file:///etc/passwd" })
    {
        juce::ValueTree appState ("root");
        // Declared before the dialog, whose callback holds a reference to it, so that it is
        // destroyed after the dialog.
        std::vector<juce::String> handed;
        DialogVertical dialog;
        dialog.setLinkButton (appState, "More Info >>", address, false,
                              [&handed] (const juce::String& url) { handed.push_back (url); });
        // The handler is called directly and hands over before it returns, so no message loop has
        // to run.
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
    // Must stay above the opener: members are destroyed in reverse order, so the list the callback
    // writes to outlives the opener.
    std::vector<juce::String> failures;
    std::unique_ptr<LinkOpener> opener = std::make_unique<LinkOpener> ([this] (const juce::String& address)
                                                                       { failures.push_back (address); });

    /** Runs the message loop until the opener watches nothing, then until what its workers posted has run. */
    void waitUntilSettled()
    {
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE (dispatchUntil ([this] { return ! opener->isOpening(); }, 30000));
        // Shared with the posted callback, which may still run after a timeout has ended this
        // function.
        auto ran = std::make_shared<bool> (false);
        // Posted messages run in order, so once this one has run, those the workers posted earlier
        // have run too.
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
        // The script's body, or none for a search path without an opener. In the last case the
        // script compares its first argument with the whole address and exits with 9 if they
        // differ, so an empty failure list also proves that "?", "&" and "=" arrived unchanged in
        // a single argument.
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
        // All cases use the fixture's one opener, so failures of the case before must be cleared.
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
    // This opener fails whenever it is started, so an address wrongly handed over would show up in
    // the failures below.
    OpenerOnPath path ("exit 3");

    for (const char* address : { "file:///etc/passwd", "", "-https://example.test", "javascript:alert(1)", "mailto:",
                                 "tessary-test:run" })
    {
        opener->open (address);
        // Refusal happens within open() itself: nothing is being watched when it returns, and no
        // failure is reported for it later.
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
    // Waits for the file the script creates first, so that the opener is destroyed while the
    // process is known to be running.
    ASSERT_TRUE (dispatchUntil ([&] { return std::filesystem::exists (path.file ("xdg-open.running")); }, 30000));

    // Destruction must not wait for the process: the script loops until its own file is removed,
    // which happens only after this line, so waiting would hang the test.
    opener = nullptr;

    // waitUntilSettled() would dereference the opener, which is null by now, so the loop is
    // flushed by hand.
    auto ran = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([ran] { *ran = true; });
    ASSERT_TRUE (dispatchUntil ([ran] { return *ran; }, 30000));
    EXPECT_TRUE (failures.empty());
}

TEST_F (LinkOpenerTest, AMailAddressReachesTheDesktopWithoutTheFilesItNamesToAttach)
{
    OpenerOnPath path ("printf '%s\\n' \"$1\" >> \"$0.opened\"");
    opener->open ("mailto:offers@example.test?attach=/etc/passwd&subject=Offer");
    // Letting the first hand-over finish before the second starts fixes the order of the lines in
    // the file.
    waitUntilSettled();
    opener->openForPage ("mailto:offers@example.test?Attachment=%2Fetc%2Fpasswd");
    waitUntilSettled();

    std::ifstream opened (path.file ("xdg-open.opened"));
    std::vector<std::string> lines;
    for (std::string line; std::getline (opened, line);)
        lines.push_back (line);
    EXPECT_EQ (lines, (std::vector<std::string> { "mailto:offers@example.test?subject=Offer", "mailto:offers@example.test" }));
    EXPECT_TRUE (failures.empty());
}

TEST_F (LinkOpenerTest, APagesHandOversArePacedAndTheScreensOwnLinksAreNot)
{
    // The opener runs until the test lets it go, as one that started the browser runs until the browser ends.
    OpenerOnPath path ("printf '%s\\n' \"$1\" >> \"$0.opened\"; while [ ! -e \"$0.release\" ]; do /bin/sleep 0.05; done");
    // Reads the file afresh at each call, so it can serve as a polling condition. A file that does
    // not exist yet gives an empty list.
    const auto opened = [&]
    {
        std::ifstream file (path.file ("xdg-open.opened"));
        std::vector<std::string> lines;
        for (std::string line; std::getline (file, line);)
            lines.push_back (line);
        return lines;
    };

    int handedOver = 0;
    // Twenty requests in a row: the first starts the opener, and the others are refused because it
    // is still running or the gap has not passed.
    for (int request = 0; request < 20; ++request)
        handedOver += opener->openForPage ("https://example.test/window-" + juce::String (request)) ? 1 : 0;
    EXPECT_EQ (handedOver, 1);

    // The first script must have written its line before the next one starts, or the order
    // expected at the end would not be certain.
    ASSERT_TRUE (dispatchUntil ([&] { return ! opened().empty(); }, 30000));
    EXPECT_FALSE (opener->openForPage ("https://example.test/while-the-first-runs"));
    opener->open ("https://example.test/help");
    // The second line appears while the first script still loops, which shows that open() is not
    // held back by the pace.
    ASSERT_TRUE (dispatchUntil ([&] { return opened().size() == 2; }, 30000)) << "the screen's own link waited";

    // Creating this file ends both scripts; without it the wait below would run into its time
    // limit.
    std::ofstream (path.file ("xdg-open.release")).close();
    waitUntilSettled();
    // Refused requests are dropped, not queued: none of them appears after the first opener has
    // ended.
    EXPECT_EQ (opened(), (std::vector<std::string> { "https://example.test/window-0", "https://example.test/help" }));
    EXPECT_TRUE (failures.empty());
}
