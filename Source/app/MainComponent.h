#pragma once

#include "app/views/AppSkin.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tessary
{
/** The main window's content: owns the skin (and with it the tray icon) and every screen, and shows the one
    that "ViewState" names, sized to that screen's preferred size. The window registers it as a listener of
    `appState`. Message thread, except valueTreePropertyChanged, which may come from any thread. */
class MainComponent : public juce::Component, public juce::ValueTree::Listener
{
public:
    /** The number of the skin this build uses (the edition's skin). */
    static constexpr int skinNumber = 2;
    static constexpr int tooltipDelayMs = TrayTooltip::delayMs;
    static constexpr int initialSize = 100;
    /** A view id that names no screen: the one passed on while the window is hidden. */
    static constexpr int noView = 0;

    explicit MainComponent (juce::ValueTree appState);
    ~MainComponent() override;

    /** Replaces the skin, the tray icon and every screen with new ones, all hidden. */
    void createViews();

    /** Lets every screen reload its texts in the current language. */
    void refreshTexts();

    /** Shows the current screen later, on the message thread, unless this component is gone by then. */
    void switchViewAsync();

    /** Shows (and enables) the screen that "ViewState" names, hides and disables every other one. */
    void showCurrentView();

    /** Moves the main window, with the frame that the window manager draws round it, fully into the usable
        area (off the desktop's panels) of the display it overlaps most, shrinking it when larger. */
    void keepWindowOnScreen();

    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;

    /** Follows the window onto the screen and off it: a hidden window keeps no tooltip or pointer watch running
        and lets go of the pictures that only a shown screen needs. */
    void setShownOnScreen (bool shown);

    bool hasTooltipWindow() const noexcept { return tooltipWindow != nullptr; }

    ViewBase* getView (int viewId) const;
    AppSkin* getSkin() const noexcept { return skin.get(); }

private:
    juce::ValueTree appState;
    ViewMap views;
    std::unique_ptr<AppSkin> skin;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    bool shownOnScreen = false;

    /** Made once, on the message thread while the content is built: the framework makes a component's
        weak-reference holder on first use without a lock, so the calls that workers post carry copies of
        this one. */
    const juce::Component::SafePointer<MainComponent> self { this };

    void releaseHiddenImages (int shownViewId);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
} // namespace tessary
