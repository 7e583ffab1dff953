#pragma once

#include "app/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** The application's one window, titled with the application name. It draws no title bar of its own (the
    screens draw theirs), cannot be resized by the user, and takes the size of the screen it shows. It shows
    or hides itself as "Visible" says; closing it quits the application. Message thread, except
    valueTreePropertyChanged, which may come from any thread. */
class MainWindow : public juce::DocumentWindow, public juce::ValueTree::Listener
{
public:
    MainWindow (const juce::String& name, juce::ValueTree appState);
    ~MainWindow() override;

    /** Asks the application to quit (which saves the user data first). */
    void closeButtonPressed() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;

    /** None: the window is exactly as large as the screen it shows. */
    juce::BorderSize<int> getBorderThickness() override;

    /** Rebuilds the skin, the tray icon and the screens, and shows the current screen again. */
    void rebuildContent();

    /** Re-labels every screen in the current language. */
    void refreshContentTexts();

    MainComponent* getMainComponent() const;

private:
    juce::ValueTree appState;

    /** Made once, on the message thread while the window is built: the framework makes a component's
        weak-reference holder on first use without a lock, so the calls that workers post carry copies of
        this one. */
    const juce::Component::SafePointer<MainWindow> self { this };

    /** Centres the window in the usable area (off the panels) of the main display. */
    void placeInTheMiddle();
    void showOnScreen (bool visible);
    void showOpaqueBackground();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
} // namespace tessary
