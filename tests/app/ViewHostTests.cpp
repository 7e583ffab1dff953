/*
 * Drives a real main window through `appState` and checks what it shows, how large it is and what
 * it holds on to. Tests set the view state or the visible flag, and `dispatchUntil` runs the
 * message loop until the screens match. That wait is needed because a screen change is carried out
 * later on the message thread, while a change of the visible flag takes effect at once. Other
 * tests cover the release of pictures and native resources in a hidden window, its place on the
 * display, and changes of language and skin.
 */
#include "app/DesktopPointerWatch.h"
#include "app/MainWindow.h"
#include "screens/account/SettingsAccountView.h"
#include "localisation/Localisation.h"
#include "state/AppState.h"
#include "ui/skin/SkinImages.h"

#include "GuiTestSupport.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include <thread>

using namespace tessary;
using tessary::test::dispatchUntil;

namespace
{
class ViewHost : public tessary::test::GuiTest
{
protected:
    // The account screen's audio monitor looks for the plugin module through the settings: none here.
    tessary::test::TemporaryDirectory folder;
    tessary::test::ScopedEnvironment settings { "TESSARY_SETTINGS_FILE", (folder.path() / "none.conf").string() };
    juce::ValueTree appState = createAppState();
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        GuiTest::SetUp();
        // A skip in the base set-up returns from that function only, so it has to be asked for
        // here; otherwise a window would be built in a test that is to be skipped.
        if (IsSkipped())
            return;
        installTranslation (LanguageId::english);
        appState.setProperty (AppStateKeys::Visible, true, nullptr);
        // Built last, when the language is installed and the state already says visible: the first
        // test expects the window to be showing without any further change.
        window = std::make_unique<MainWindow> ("View host test", appState);
    }

    void TearDown() override { window = nullptr; }

    MainComponent& content() { return *window->getMainComponent(); }

    // Each of the four screens must exist, and both its visible and its enabled flag must be set
    // exactly when it is the wanted one. A number that belongs to none of them, such as the -1 the
    // tests pass, therefore asks that all four be hidden and disabled.
    bool showsOnly (int viewId)
    {
        for (int id : { ViewId::account, ViewId::manageProfiles, ViewId::webPage, ViewId::confirmation })
        {
            auto* view = content().getView (id);
            if (view == nullptr || view->isVisible() != (id == viewId) || view->isEnabled() != (id == viewId))
                return false;
        }
        return true;
    }
};
} // namespace

TEST_F (ViewHost, StartsSmallWithEveryScreenHidden)
{
    EXPECT_EQ (content().getWidth(), MainComponent::initialSize);
    EXPECT_EQ (content().getHeight(), MainComponent::initialSize);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (dispatchUntil ([&] { return showsOnly (-1); }, 100));
}

TEST_F (ViewHost, ShowsTheScreenTheStateNames)
{
    setViewState (appState, ViewId::account);
    ASSERT_TRUE (dispatchUntil ([&] { return showsOnly (ViewId::account); }));
    EXPECT_EQ (window->getWidth(), 720);
    EXPECT_EQ (window->getHeight(), 512);
    EXPECT_EQ (window->getBackgroundColour(), juce::Colours::black);

    setViewState (appState, ViewId::manageProfiles);
    ASSERT_TRUE (dispatchUntil ([&] { return showsOnly (ViewId::manageProfiles); }));
    EXPECT_EQ (content().getBounds(), juce::Rectangle<int> (0, 0, 720, 512));
    EXPECT_EQ ((int) appState[AppStateKeys::PrevViewState], ViewId::account);

    // A value that names no screen hides them all and keeps the size.
    setViewState (appState, 5);
    ASSERT_TRUE (dispatchUntil ([&] { return showsOnly (-1); }));
    EXPECT_EQ (content().getWidth(), 720);
}

TEST_F (ViewHost, AWorkerThreadChangesTheScreenOnTheMessageThread)
{
    // A copied `ValueTree` refers to the same shared data, so the worker's write reaches the tree
    // the window follows. The join comes before the checks, so the change has certainly been made
    // while the message loop has not yet run.
    std::thread worker ([tree = appState] { setViewState (tree, ViewId::confirmation); });
    worker.join();

    EXPECT_FALSE (content().getView (ViewId::confirmation)->isVisible()) << "not before the message loop runs";
    EXPECT_TRUE (dispatchUntil ([&] { return showsOnly (ViewId::confirmation); }));
}

TEST_F (ViewHost, FollowsVisible)
{
    setViewState (appState, ViewId::account);
    ASSERT_TRUE (dispatchUntil ([&] { return showsOnly (ViewId::account); }));

    appState.setProperty (AppStateKeys::Visible, false, nullptr);
    // No message loop runs between the change and this check: the window must follow the flag
    // within the call that sets it.
    EXPECT_FALSE (window->isVisible());

    appState.setProperty (AppStateKeys::Visible, true, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (showsOnly (ViewId::account)) << "the same screen";
}

namespace
{
/** Each change of whether `watched` is showing, as seen at every visibility change of it or of its parents. */
class ShowingChanges : private juce::ComponentListener
{
public:
    // Whether a component is showing depends on its parents too, so hiding a parent changes it
    // without a visibility change of the component itself. The listener is therefore added to the
    // whole chain as it stands now. `last` starts from the present state, so only later changes
    // are recorded.
    explicit ShowingChanges (juce::Component& watchedComponent) : watched (watchedComponent), last (watched.isShowing())
    {
        for (auto* c = &watched; c != nullptr; c = c->getParentComponent())
        {
            c->addComponentListener (this);
            listenedTo.push_back (c);
        }
    }

    // Uses the stored list, not a new walk up the parents, so that exactly the components it was
    // added to are released. They are held as plain pointers and must outlive this object.
    ~ShowingChanges() override
    {
        for (auto* c : listenedTo)
            c->removeComponentListener (this);
    }

    std::vector<bool> changes;

private:
    juce::Component& watched;
    bool last;
    std::vector<juce::Component*> listenedTo;

    void componentVisibilityChanged (juce::Component&) override
    {
        // Several components can report the same change, so a call counts only when the outcome
        // differs from `last`. The assignment inside `push_back` stores the new state and records
        // it in one step.
        if (watched.isShowing() != last)
            changes.push_back (last = watched.isShowing());
    }
};
} // namespace

TEST_F (ViewHost, AScreenLeftIsHiddenOnceOnTheWayToTheNext)
{
    setViewState (appState, ViewId::webPage);
    ASSERT_TRUE (dispatchUntil ([&] { return showsOnly (ViewId::webPage); }));
    ASSERT_TRUE (content().getView (ViewId::webPage)->isShowing());

    // Created while the page is showing, so `last` starts as true. One clean change gives { false
    // }; a page that flashed up again on the way would give { false, true, false }.
    const ShowingChanges page (*content().getView (ViewId::webPage));
    setViewState (appState, ViewId::account);
    ASSERT_TRUE (dispatchUntil ([&] { return showsOnly (ViewId::account); }));
    EXPECT_EQ (page.changes, std::vector<bool> { false });
}

TEST_F (ViewHost, AHiddenWindowKeepsNoNativeWindowNoTooltipOrPointerWatchAndNoLargePictures)
{
    auto& images = getSkinImages();
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (content().hasTooltipWindow());

    setViewState (appState, ViewId::confirmation);
    ASSERT_TRUE (dispatchUntil ([&] { return showsOnly (ViewId::confirmation); }));
    ASSERT_NE (images.successBackground.get(), nullptr);
    ASSERT_NE (images.settingsBackground.get(), nullptr);

    setViewState (appState, ViewId::account);
    ASSERT_TRUE (dispatchUntil ([&] { return showsOnly (ViewId::account); }));
    EXPECT_FALSE (images.successBackground.isDecoded()) << "the confirmation screen's picture goes with it";
    EXPECT_TRUE (images.settingsBackground.isDecoded()) << "the account screen draws it";

    appState.setProperty (AppStateKeys::Visible, false, nullptr);
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (window->isOnDesktop());
    EXPECT_FALSE (content().hasTooltipWindow());
    EXPECT_FALSE (isDesktopPointerWatchRunning()) << "the account screen's text editors listen to the mouse globally";
    EXPECT_FALSE (images.settingsBackground.isDecoded());
    // `showsOnly` reads each screen's own visible flag, not whether it is really showing, so it
    // can hold while the window is hidden.
    EXPECT_TRUE (showsOnly (ViewId::account)) << "the screen stays chosen";

    appState.setProperty (AppStateKeys::Visible, true, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (content().hasTooltipWindow());
    EXPECT_TRUE (isDesktopPointerWatchRunning());
    EXPECT_EQ (window->getBounds().getWidth(), 720);
}

TEST_F (ViewHost, ThePageScreensPictureIsDecodedOnceAtTheWindowsPixelSizeAndKept)
{
    const auto& background = getSkinImages().webViewBackground;
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    // The factor from the window's units to real pixels. At a platform scale of 1.5 and a global
    // scale of 1, the 720 x 512 screen is 1080 x 768 pixels.
    const auto scale = (float) peer->getPlatformScaleFactor() * juce::Desktop::getInstance().getGlobalScaleFactor();

    // The window paints what it shows at its pixel scale; its own repaints come when the display asks.
    const auto show = [&] (int viewId)
    {
        setViewState (appState, viewId);
        // A failed `ASSERT` inside a lambda leaves only the lambda, so the test itself goes on to
        // its next step.
        ASSERT_TRUE (dispatchUntil ([&] { return showsOnly (viewId); })) << viewId;
        auto& view = *content().getView (viewId);
        view.createComponentSnapshot (view.getLocalBounds(), true, scale);
    };

    show (ViewId::webPage);
    show (ViewId::account);
    appState.setProperty (AppStateKeys::Visible, false, nullptr);
    appState.setProperty (AppStateKeys::Visible, true, nullptr);
    show (ViewId::webPage);
    show (ViewId::confirmation);
    show (ViewId::webPage);
    EXPECT_EQ (background.getDecodeCount(), 1) << "the page screen opened three times, another screen and a hidden window between";

    // Asks directly for the exact pixel size. If the count stays at 1, the picture already held
    // serves that size without a new decode.
    background.getRenderedAt (juce::roundToInt (720.0f * scale), juce::roundToInt (512.0f * scale));
    EXPECT_EQ (background.getDecodeCount(), 1) << "held at the window's pixel size, scale " << scale;
}

TEST_F (ViewHost, AWindowPartlyOffTheDisplayIsMovedBackAtTheNextScreenChange)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);

    setViewState (appState, ViewId::account);
    ASSERT_TRUE (dispatchUntil ([&] { return showsOnly (ViewId::account); }));

    // Puts the window over the right and the top edge at once. On a display of 1920 pixels at the
    // origin, its left edge goes to 1820 and its right edge to 2540, with y at -50. The expected
    // place afterwards is x 1200, y 0: pushed back just far enough to touch both edges.
    window->setTopLeftPosition (display->totalArea.getRight() - 100, display->totalArea.getY() - 50);
    setViewState (appState, ViewId::manageProfiles);
    ASSERT_TRUE (dispatchUntil ([&] { return showsOnly (ViewId::manageProfiles); }));

    EXPECT_TRUE (display->totalArea.contains (window->getBounds())) << window->getBounds().toString();
    EXPECT_EQ (window->getBounds().getRight(), display->totalArea.getRight());
    EXPECT_EQ (window->getY(), display->totalArea.getY());
}

TEST_F (ViewHost, LanguageChangeRelabelsAndSkinChangeRebuilds)
{
    auto* account = dynamic_cast<SettingsAccountView*> (content().getView (ViewId::account));
    ASSERT_NE (account, nullptr);
    // A `SafePointer` becomes null when its component is deleted, so the old tray icon can be
    // asked about after the rebuild without touching freed memory.
    juce::Component::SafePointer<TrayComponent> tray (content().getSkin()->getTrayComponent());
    const auto english = account->headlineLabel.getText();

    installTranslation (LanguageId::spanish);
    window->refreshContentTexts();
    EXPECT_EQ (content().getView (ViewId::account), account) << "not recreated";
    EXPECT_NE (account->headlineLabel.getText(), english);
    EXPECT_EQ (account->headlineLabel.getText(),
               toUpperCaseWithAccents (getLocalisedText (LocalisationKeys::account_detail_txt)));

    // The state names the account screen before the rebuild, and the new content has to end up
    // showing it. The checks below look their components up afresh and do not use `account` again.
    setViewState (appState, ViewId::account);
    window->rebuildContent();
    EXPECT_EQ (tray, nullptr) << "the old tray icon is gone";
    EXPECT_NE (content().getSkin()->getTrayComponent(), nullptr) << "a new tray icon";
    EXPECT_NE (getSkinImages().logo.get(), nullptr) << "the new skin keeps the images it loaded";
    EXPECT_TRUE (dispatchUntil ([&] { return showsOnly (ViewId::account); })) << "the current screen again";
    installTranslation (LanguageId::english);
}
