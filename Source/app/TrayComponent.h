#pragma once

#include "app/TrayMenuClicks.h"
#include "app/TrayTooltip.h"
#include "platform/x11/NotificationAreaIcon.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tessary
{
/** The notification-area icon: a click shows or hides the window (it toggles "Visible"), or brings the window
    back where it is minimised; the pop-up-menu click opens a menu with "Show / Hide" and "Exit". The pointer
    resting on the icon shows the tooltip. The skin owns the one instance. Message thread.

    The icon itself is the platform's notification-area icon, which reports the clicks to `mouseUp`; this
    component is never on the screen. It stands on that icon rather than on the framework's
    SystemTrayIconComponent: on this platform the framework's tray window takes a visual, a size and a mapping
    that trays without alpha, trays that start late and desktops without a tray get wrong, and repaints at the
    display's rate for as long as it lives. The menu is shown asynchronously (the framework's modal loops are
    switched off in this build); its choice is carried out when the menu closes, unless the icon is gone by
    then. One menu is open at a time. */
class TrayComponent : public juce::Component
{
public:
    enum MenuItem
    {
        showHideItem = 1,
        exitItem = 2
    };

    TrayComponent (juce::ValueTree appState, juce::LookAndFeel* menuLookAndFeel);
    ~TrayComponent() override;

    /** The picture the icon shows, scaled to the size the tray gives it. */
    void setIconImage (const juce::Image& picture);

    void setIconTooltip (const juce::String& tooltip);
    const juce::String& getIconTooltip() const noexcept { return tooltip.getText(); }

    /** A click on the icon, its position in the display's pixels. While a menu of the application is open, the
        click only closes it. */
    void mouseUp (const juce::MouseEvent& event) override;

    /** Writes the negation of "Visible". */
    void toggleVisible();

    /** Carries out a menu result: 1 shows or hides the window as a click does, 2 quits the application,
        anything else nothing. */
    void handleMenuResult (int result);

    /** The two-item menu the pop-up click shows. */
    static juce::PopupMenu createMenu();

private:
    juce::ValueTree appState;
    juce::LookAndFeel* menuLookAndFeel;
    TrayTooltip tooltip;
    std::unique_ptr<platform::NotificationAreaIcon> icon;
    std::unique_ptr<TrayMenuClicks> menuClicks; // while the menu is open

    void showMenu (juce::Point<int> where);
    void showOrHide();
    void clicked (platform::NotificationAreaIcon::Button button, juce::Point<int> where);

    JUCE_DECLARE_NON_COPYABLE (TrayComponent)
};
} // namespace tessary
