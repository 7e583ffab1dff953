/*
 * Checks the tray icon's click and menu handling and the look of the title bar buttons within the
 * test process, by calling the handlers directly with made-up mouse events. The tray tests share
 * one path: a click or menu result goes into the component, and the outcome is read back from the
 * Visible property of the state tree it was given. Opening and closing the menu goes through the
 * message loop, so those tests dispatch messages until a condition holds. The title bar tests use
 * only the fixture's GUI setup and call the look-and-feel classes themselves.
 */
#include "ui/lookandfeel/TitlebarButtonLNF.h"
#include "app/DesktopPointerWatch.h"
#include "app/TrayComponent.h"
#include "state/AppState.h"

#include "GuiTestSupport.h"

using namespace tessary;
using tessary::test::dispatchUntil;

namespace
{
class TrayIcon : public tessary::test::GuiTest
{
protected:
    juce::ValueTree appState = createAppState();
    // Passed to each tray by address. As a fixture member it outlives the trays, which are locals
    // of the test bodies.
    juce::LookAndFeel_V4 menuStyle;

    bool visible() const { return appState[AppStateKeys::Visible]; }

    // Builds a single click without a drag: the press and the event share one position and one
    // time, the click count is 1 and the dragged flag is false.
    static juce::MouseEvent click (juce::Component& target, juce::ModifierKeys buttons)
    {
        const juce::Point<float> where (2.0f, 2.0f);
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), where, buttons, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &target, &target, now, where, now, 1, false };
    }
};
} // namespace

TEST_F (TrayIcon, ALeftClickTogglesVisible)
{
    appState.setProperty (AppStateKeys::Visible, true, nullptr);
    TrayComponent tray (appState, &menuStyle);

    tray.mouseUp (click (tray, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (visible());
    tray.mouseUp (click (tray, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (visible());
}

TEST_F (TrayIcon, ThePopUpClickOpensTheMenuAndNeverTogglesDirectly)
{
    appState.setProperty (AppStateKeys::Visible, true, nullptr);
    TrayComponent tray (appState, &menuStyle);

    tray.mouseUp (click (tray, juce::ModifierKeys::rightButtonModifier));
    // Read before any message is dispatched, so a toggle made directly in mouseUp would show here.
    EXPECT_TRUE (visible());
    EXPECT_TRUE (dispatchUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; },
                                2000))
        << "the menu is open";

    // Dismissed without a choice: nothing changes.
    juce::PopupMenu::dismissAllActiveMenus();
    dispatchUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 2000);
    EXPECT_TRUE (visible());
}

TEST_F (TrayIcon, AMenuClosedWhileNoWindowIsShownLeavesThePointerUnwatched)
{
    // Listens to the mouse globally for its whole life, as the text editors of the screens do.
    const juce::TextEditor editor;
    TrayComponent tray (appState, &menuStyle);

    tray.mouseUp (click (tray, juce::ModifierKeys::rightButtonModifier));
    // An assertion, because without an open menu the wait for the watch to stop would prove
    // nothing about closing one.
    ASSERT_TRUE (dispatchUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; },
                                2000));
    EXPECT_TRUE (isDesktopPointerWatchRunning()) << "while the menu is open";

    juce::PopupMenu::dismissAllActiveMenus();
    // The editor is still alive here, so the watch has to stop even though a global mouse listener
    // remains.
    EXPECT_TRUE (dispatchUntil ([] { return ! isDesktopPointerWatchRunning(); }, 2000));
}

TEST_F (TrayIcon, MenuChoices)
{
    const auto menu = TrayComponent::createMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().itemID, TrayComponent::showHideItem);
    EXPECT_EQ (items.getItem().text, "Show / Hide");
    EXPECT_TRUE (items.getItem().isEnabled);
    EXPECT_FALSE (items.getItem().isTicked);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().itemID, TrayComponent::exitItem);
    EXPECT_EQ (items.getItem().text, "Exit");
    // The iterator also steps over separators, so this rules out a trailing one as well as a third
    // choice.
    EXPECT_FALSE (items.next());

    appState.setProperty (AppStateKeys::Visible, false, nullptr);
    TrayComponent tray (appState, &menuStyle);
    // JUCE reports 0 for a menu closed without a choice, which is why no item may use 0 as its id.
    tray.handleMenuResult (0);
    EXPECT_FALSE (visible()) << "dismissed";
    tray.handleMenuResult (TrayComponent::showHideItem);
    EXPECT_TRUE (visible());
    tray.handleMenuResult (TrayComponent::showHideItem);
    EXPECT_FALSE (visible()) << "twice returns to the first value";
}

TEST_F (TrayIcon, TitleBarButtonsAreOnePerProcess)
{
    EXPECT_EQ (CloseWindowButtonLNF::getInstance(), CloseWindowButtonLNF::getInstance());
    EXPECT_EQ (MinimizeWindowButtonLNF::getInstance(), MinimizeWindowButtonLNF::getInstance());
    EXPECT_NE (CloseWindowButtonLNF::getInstance(), MinimizeWindowButtonLNF::getInstance());
}

TEST_F (TrayIcon, TitleBarIconArea)
{
    // The expected icons are centred squares with a side of 0.4 of the button's height. For 40 x
    // 50 that is 20, at x = (40 - 20) / 2 = 10 and y = (50 - 20) / 2 = 15; taking the shorter side
    // instead would give 16.
    const struct
    {
        juce::Rectangle<int> button;
        juce::Rectangle<float> icon;
    } cases[] = {
        { { 0, 0, 30, 30 }, { 9.0f, 9.0f, 12.0f, 12.0f } },
        { { 0, 0, 80, 30 }, { 34.0f, 9.0f, 12.0f, 12.0f } },
        { { 0, 0, 40, 50 }, { 10.0f, 15.0f, 20.0f, 20.0f } },
    };

    for (const auto& c : cases)
    {
        const auto area = TitlebarButtonBaseLNF::getIconArea (c.button);
        EXPECT_NEAR (area.getX(), c.icon.getX(), 1e-4) << c.button.toString();
        EXPECT_NEAR (area.getY(), c.icon.getY(), 1e-4) << c.button.toString();
        EXPECT_NEAR (area.getWidth(), c.icon.getWidth(), 1e-4) << c.button.toString();
        EXPECT_NEAR (area.getHeight(), c.icon.getHeight(), 1e-4) << c.button.toString();
    }
}

TEST_F (TrayIcon, TitleBarButtonColours)
{
    auto& lookAndFeel = *dynamic_cast<TitlebarButtonBaseLNF*> (CloseWindowButtonLNF::getInstance());
    const juce::Colour grey (0xff999999);

    juce::TextButton button;
    // The two flags are hover, then pressed.
    EXPECT_EQ (lookAndFeel.getFillColour (button, false, false), grey);
    EXPECT_EQ (lookAndFeel.getFillColour (button, false, true), grey.withAlpha (0.6f)) << "pressed";
    button.setEnabled (false);
    EXPECT_EQ (lookAndFeel.getFillColour (button, false, false), grey.withAlpha (0.6f)) << "disabled";
    // The button is still disabled here, so hover takes precedence over the dimming, and the
    // colour is opaque.
    EXPECT_EQ (lookAndFeel.getFillColour (button, true, false), juce::Colour (0xff808080)) << "hover, no window";

    // The second argument keeps the window off the desktop; it serves only as the button's parent,
    // from which the hover colour is taken.
    juce::ResizableWindow window ("buttons", false);
    juce::LookAndFeel_V4 windowStyle (juce::LookAndFeel_V4::getLightColourScheme());
    window.setLookAndFeel (&windowStyle);
    window.addAndMakeVisible (button);
    EXPECT_EQ (lookAndFeel.getFillColour (button, true, false),
               juce::LookAndFeel_V4::getLightColourScheme().getUIColour (
                   juce::LookAndFeel_V4::ColourScheme::UIColour::widgetBackground));
    window.removeChildComponent (&button);
    // windowStyle is declared after the window and so destroyed before it; the window must let go
    // of it first.
    window.setLookAndFeel (nullptr);
}
