#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** The application's default look: alert windows on dark amber with a thin black inner frame, their text
    from y 30, Lato fonts; text buttons without a style of their own with the tertiary button's background
    and white text (a quarter opaque when disabled); tooltips in a 13-pixel bold font, lines balanced within
    400 pixels. The style registry keeps the one instance. Message thread. */
class ZORVAAlertWindowLNF : public juce::LookAndFeel_V4
{
public:
    static ZORVAAlertWindowLNF& getInstance (const juce::ValueTree& appState);
    ~ZORVAAlertWindowLNF() override;

    static constexpr juce::uint32 alertFillArgb = 0xff5c4301;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown) override;
    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    /** Where an alert window of the given size lays out its text. */
    juce::Rectangle<int> getAlertTextArea (juce::Rectangle<int> alertBounds);

private:
    friend class StyleRegistry;
    explicit ZORVAAlertWindowLNF (const juce::ValueTree& appState);

    juce::ValueTree appState;
};
} // namespace tessary
