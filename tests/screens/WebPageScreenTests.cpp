// The in-app web page screen without a browser process: its buttons, layout, and the no-internet dialog as
// the key, the page results and the connectivity test drive it.
#include "screens/webstore/ZORVAWebStoreView.h"

#include "LocalService.h"
#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tessary;
using namespace tessary::test;

namespace
{
// The view starts hidden and is never put on the desktop, so no browser is made. Each test shows
// it when needed and plays the browser's part by calling the web view's callbacks itself.
class WebPageScreen : public GuiTest
{
protected:
    juce::ValueTree appState = createAppState();
    std::unique_ptr<ZORVAWebStoreView> view;

    void SetUp() override
    {
        GuiTest::SetUp();
        if (IsSkipped())
            return;
        installTranslation (LanguageId::english);
        writeState (appState, AppStateKeys::UILanguage, LanguageId::english);
        view = std::make_unique<ZORVAWebStoreView> (appState);
        view->setBounds (0, 0, 720, 512);
    }

    void TearDown() override
    {
        // The layout test leaves the raw keys installed, so English is put back here, where it
        // happens even if a test ends early.
        view = nullptr;
        installTranslation (LanguageId::english);
    }

    // Other threads may write the key, so it is read under the state's lock.
    juce::String noInternetText() const
    {
        const ScopedStateLock lock;
        return appState[AppStateKeys::TEMP_NoInternetErrorMessage].toString();
    }
};
} // namespace

TEST_F (WebPageScreen, ButtonsSitTopRightAtLeast80WideAndTheBrowserAndDialogAtTheirRectangles)
{
    EXPECT_EQ (view->backButton.getButtonText(), "BACK");
    EXPECT_EQ (view->nextButton.getButtonText(), "NEXT");
    // Next ends at 610 + 80 = 690, 30 short of the view's right edge, and Back ends at 520 + 80 =
    // 600, a gap of 10 before Next.
    EXPECT_EQ (view->nextButton.getBounds(), juce::Rectangle<int> (610, 27, 80, 20));
    EXPECT_EQ (view->backButton.getBounds(), juce::Rectangle<int> (520, 27, 80, 20));
    EXPECT_EQ (view->logoButton.getBounds(), juce::Rectangle<int> (17, 17, 120, 40));
    // Starts right below the logo (17 + 40 = 57) and leaves 17 on the other sides: 720 - 703 on
    // the right and 512 - 495 at the bottom.
    EXPECT_EQ (view->webView.getBounds(), juce::Rectangle<int> (17, 57, 686, 438));
    EXPECT_EQ (view->noInternetDialog.getBounds(), juce::Rectangle<int> (157, 3, 341, 50));
    EXPECT_FALSE (view->noInternetDialog.isVisible());

    // Untranslated keys are long texts: the buttons widen, Next still ends at 690 and Back keeps its gap.
    installTranslation (LanguageId::rawKeys);
    view->refreshTexts();
    // The view's size has not changed, so nothing else would lay the buttons out for their new
    // texts.
    view->resized();
    const auto next = view->nextButton.getBounds();
    const auto back = view->backButton.getBounds();
    EXPECT_GT (next.getWidth(), 80);
    EXPECT_GT (back.getWidth(), 80);
    EXPECT_EQ (next.getRight(), 690);
    EXPECT_EQ (back.getRight(), next.getX() - 10);
    EXPECT_EQ (back.getY(), 27);
}

TEST_F (WebPageScreen, BackLeadsToTheAccountScreenAndNextToTheConfirmation)
{
    // Back goes to the account screen whichever screen opened the page, not to the previous one;
    // the second opener tells the two apart.
    for (int opener : { ViewId::account, ViewId::manageProfiles })
    {
        setViewState (appState, opener);
        setViewState (appState, ViewId::webPage);
        view->backButton.triggerClick();
        ASSERT_TRUE (dispatchUntil ([&] { return (int) appState[AppStateKeys::ViewState] == ViewId::account; }));

        setViewState (appState, ViewId::webPage);
        view->nextButton.triggerClick();
        ASSERT_TRUE (dispatchUntil ([&] { return (int) appState[AppStateKeys::ViewState] == ViewId::confirmation; }));
    }
}

TEST_F (WebPageScreen, TheDialogShowsTheKeyOnlyWhileTheScreenIsVisible)
{
    writeState (appState, AppStateKeys::TEMP_NoInternetErrorMessage, "offline");
    EXPECT_FALSE (view->noInternetDialog.isVisible()) << "hidden screen";

    view->setVisible (true);
    EXPECT_FALSE (view->noInternetDialog.isVisible()) << "a text written while hidden is not shown later";
    EXPECT_EQ (noInternetText(), "offline") << "nor cleared before the screen is left";

    // A `ValueTree` reports a property only when its value changes, so this text differs from the
    // one already stored.
    writeState (appState, AppStateKeys::TEMP_NoInternetErrorMessage, "Check your connection");
    EXPECT_TRUE (view->noInternetDialog.isVisible());
    EXPECT_EQ (view->noInternetDialog.messageTextEditor.getText(), "Check your connection");

    writeState (appState, AppStateKeys::TEMP_NoInternetErrorMessage, "");
    EXPECT_FALSE (view->noInternetDialog.isVisible());

    // From a worker: posted, shown once the message thread runs it.
    std::thread worker ([tree = appState] { writeState (tree, AppStateKeys::TEMP_NoInternetErrorMessage, "from a worker"); });
    // After the join the key is certainly written, yet the dialog is still hidden because no
    // message has been dispatched since.
    worker.join();
    EXPECT_FALSE (view->noInternetDialog.isVisible());
    ASSERT_TRUE (dispatchUntil ([&] { return view->noInternetDialog.isVisible(); }));
    EXPECT_EQ (view->noInternetDialog.messageTextEditor.getText(), "from a worker");

    // Leaving the screen clears the key and hides the dialog.
    view->setVisible (false);
    EXPECT_TRUE (noInternetText().isEmpty());
    EXPECT_FALSE (view->noInternetDialog.isVisible());
}

TEST_F (WebPageScreen, AFailedPageSaysWhyOnlineAndOfflineAndALoadedPageHidesTheDialog)
{
    auto service = std::make_unique<LocalService>();
    service->useForThisProcess();
    view->setVisible (true);

    // Online, the page itself failed: no empty browser, but the message, with Back still there.
    view->webView.onNavigationFailed ("Could not connect");
    EXPECT_FALSE (view->webView.isVisible());
    EXPECT_TRUE (view->noInternetDialog.isVisible());
    // The connectivity test reaches the service here, so the text blames the page and not the
    // connection.
    EXPECT_EQ (view->noInternetDialog.messageTextEditor.getText(), getLocalisedText ("web_404"));
    EXPECT_TRUE (view->backButton.isVisible());
    // The page's own failure is shown in the dialog only and is not written to the shared key.
    EXPECT_TRUE (noInternetText().isEmpty());
    view->setVisible (false);
    view->setVisible (true);
    EXPECT_TRUE (view->webView.isVisible()) << "the next showing tries again";
    EXPECT_FALSE (view->noInternetDialog.isVisible());

    // With the probe's connection dropped, the same page failure now reads as a missing
    // connection.
    service->fail ({ { "endpoint", "probe" }, { "mode", "drop" } });
    view->webView.onNavigationFailed ("Could not connect");
    EXPECT_TRUE (view->noInternetDialog.isVisible());
    EXPECT_EQ (view->noInternetDialog.messageTextEditor.getText(), getLocalisedText ("RES_FAIL_CONNECTION"));

    // A loaded page proves the connection works, so it hides the dialog and leaves the key empty.
    view->webView.onPageLoaded ("https://example.org/");
    EXPECT_FALSE (view->noInternetDialog.isVisible());
    EXPECT_TRUE (noInternetText().isEmpty());
}

TEST_F (WebPageScreen, OnlyWebAddressesAreHandedToTheBrowser)
{
    struct Case
    {
        const char* address;
        // What the web view should hold afterwards; empty means that the address was not passed
        // on.
        const char* pending;
    };
    const Case cases[] = {
        { "https://example.org/page", "https://example.org/page" },
        { "http://127.0.0.1:8000/a", "http://127.0.0.1:8000/a" },
        { "", "" },
        { "file:///etc/passwd", "" },
        { "javascript:alert(1)", "" },
    };

    // No window on the desktop, so no browser is made and the address waits.
    for (const auto& c : cases)
    {
        // The address is taken up when the screen is shown, so each case hides it first. Emptying
        // the pending address matters as well: otherwise the one from the case before could still
        // be there and hide a refusal.
        view->setVisible (false);
        view->webView.goToURL ({});
        writeState (appState, AppStateKeys::TEMP_webViewUrl, c.address);
        view->setVisible (true);
        EXPECT_EQ (view->webView.getPendingURL(), c.pending) << c.address;
        // A refused address still leaves the web view showing, without the dialog's failure state.
        EXPECT_TRUE (view->webView.isVisible());
        EXPECT_FALSE (view->webView.hasBrowser());
    }
}
