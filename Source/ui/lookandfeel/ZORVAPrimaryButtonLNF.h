#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** The main call to action: the framed plate picture stretched over the button, dimmed and slightly smaller
    while pressed, and the text upper-cased in white Alegreya SC Bold 18 near the top. The registry keeps the
    one instance. Message thread. */
class ZORVAPrimaryButtonLNF : public juce::LookAndFeel_V4
{
public:
    static ZORVAPrimaryButtonLNF& getInstance (const juce::ValueTree& appState);

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

    /** The upper-cased text's width as drawn plus the indents and the 20 pixels getTextArea leaves around it. */
    int getTextButtonWidthToFitText (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown) override;

    /** Where the plate is drawn and at which opacity: the whole button, or 0.75 smaller on every side at 0.9
        while pressed; 0.95 under the mouse. */
    static std::pair<juce::Rectangle<float>, float> getPlatePlacement (const juce::Button& button, bool isHighlighted,
                                                                       bool isDown);

    /** The text colour: white, or 0xfff2f2f2 while disabled, under the mouse or pressed. */
    static juce::Colour getCaptionColourFor (const juce::Button& button, bool isHighlighted, bool isDown);

    /** Where the text goes: 20 more pixels indented on the left, and 20 fewer wide, than the pill buttons'
        rule gives, 4 pixels from top and bottom. No text is drawn unless the width is above 0. */
    static juce::Rectangle<int> getTextArea (const juce::TextButton& button, const juce::Font& font);

private:
    friend class StyleRegistry;
    explicit ZORVAPrimaryButtonLNF (const juce::ValueTree& appState);

    juce::ValueTree appState;
};
} // namespace tessary
