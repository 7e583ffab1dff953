#pragma once

#include "platform/DockedTrayIcon.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace tessary
{
/** The notification-area icon: a click shows or hides the window (it toggles "Visible"); the pop-up-menu
    click opens a menu with "Show / Hide" and "Exit". The skin owns the one instance. Message thread.

    The menu is shown asynchronously (the framework's modal loops are switched off in this build); its choice
    is carried out when the menu closes, unless the icon is gone by then.

    In a tray host the icon is shown as a square as high as the slot the host gives it (see DockedTrayIcon),
    drawn from the icon picture. */
class TrayComponent : public juce::SystemTrayIconComponent
{
public:
    enum MenuItem
    {
        showHideItem = 1,
        exitItem = 2
    };

    TrayComponent (juce::ValueTree appState, juce::LookAndFeel* menuLookAndFeel);
    ~TrayComponent() override;

    void mouseUp (const juce::MouseEvent& event) override;

    /** Where a tray host is there, shows the icon's window only once the host has taken it (see
        DockedTrayIcon); until then, showing it is kept for that moment. */
    void setVisible (bool shouldBeVisible) override;

    /** Writes the negation of "Visible". */
    void toggleVisible();

    /** Carries out a menu result: 1 toggles "Visible", 2 quits the application, anything else nothing. */
    void handleMenuResult (int result);

    /** The two-item menu the pop-up click shows. */
    static juce::PopupMenu createMenu();

private:
    juce::ValueTree appState;
    juce::LookAndFeel* menuLookAndFeel;
    bool showOnceDocked = false;
    platform::DockedTrayIcon dock;

    JUCE_DECLARE_NON_COPYABLE (TrayComponent)
};
} // namespace tessary
