#pragma once

#include "app/LaunchRefusal.h"
#include "platform/x11/WindowManagerHints.h"
#include "ui/widgets/DoubleClickCopyEditor.h"
#include "ui/widgets/WrappedTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tessary
{
/** Tells the user why this launch does not run, in a small window of the edition's alert look (dark amber,
    a thin black frame, the alert icon, Lato or, in Japanese, M PLUS 1): the title, what stands in the way,
    the place's full path in a field the user can select and copy from whole (three clicks copy it), what
    the user can do, and a Close button. The window is titled with the title and stands in the middle of the
    main display; it is dragged by its body. The window manager is told its title in UTF-8 and that it is a
    dialog. The button, Escape, Return and the window manager's close call `onClose`. The skin images must be
    loaded (loadSkinImages). Message thread. */
class LaunchRefusalWindow : public juce::TopLevelWindow
{
public:
    /** Shows the window; its fonts and texts follow the "UILanguage" of `appState` and the current translation. */
    LaunchRefusalWindow (const LaunchRefusal& refusal, const juce::ValueTree& appState, std::function<void()> onClose);
    ~LaunchRefusalWindow() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void userTriedToCloseWindow() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

private:
    static constexpr int width = 480;
    static constexpr int margin = 24;
    static constexpr int iconSize = 40;
    static constexpr int gap = 12;
    static constexpr int pathPadding = 6;
    static constexpr int textTopIndent = 4;
    static constexpr int minButtonWidth = 120;
    static constexpr int unboundedHeight = 100000;

    std::function<void()> onClose;
    const platform::WindowManagerHints windowManagerHints;
    WrappedTextEditor titleEditor { "titleEditor" };
    WrappedTextEditor obstacleEditor { "obstacleEditor" };
    DoubleClickCopyEditor pathEditor { "pathEditor" };
    WrappedTextEditor remedyEditor { "remedyEditor" };
    juce::TextButton closeButton { "closeButton" };
    juce::ComponentDragger dragger;

    void styleText (WrappedTextEditor& editor, const juce::Font& font, const juce::String& text);
    void stylePath (const juce::ValueTree& appState, const juce::Font& font, const juce::String& path);

    /** Places the children for the window's width; returns the height that shows every text whole. */
    int layOut();

    /** Lays `editor` out at the top of `area` as tall as its text, and takes that from `area`. */
    static void placeText (juce::TextEditor& editor, juce::Rectangle<int>& area, int extraHeight = 0);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LaunchRefusalWindow)
};
} // namespace tessary
