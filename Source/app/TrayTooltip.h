#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** The tray icon's tooltip: a small window by the pointer, drawn in the application's tooltip style, that shows
    once the pointer has rested on the icon for a moment and goes when it leaves. The framework's tooltip
    window cannot serve here: it follows the components under the pointer, and the icon is none of them.

    It watches nothing by itself: its only timer runs between the pointer's arrival and the tip's showing. */
class TrayTooltip : public juce::Component, private juce::Timer
{
public:
    /** How long the pointer rests before a tip shows, on the icon and in the window alike. */
    static constexpr int delayMs = 700;

    explicit TrayTooltip (const juce::String& text);
    ~TrayTooltip() override;

    /** Shows the tip by `pointer` (in the display's pixels) after the delay, unless hidden before. */
    void showSoon (juce::Point<int> pointer);

    /** Hides the tip, or cancels its showing. */
    void hide();

    const juce::String& getText() const noexcept { return text; }
    void setText (const juce::String& newText);

    void paint (juce::Graphics& g) override;

private:
    juce::String text;
    juce::Point<int> pointer;

    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (TrayTooltip)
};
} // namespace tessary
