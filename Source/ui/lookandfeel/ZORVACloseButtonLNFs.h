#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** A close button drawn as a white cross, 0.4 × the button's height wide, centred: translucent under the
    mouse (alpha 0.8) or while disabled or pressed (alpha 0.6; pressed also counts as under the mouse). No
    text. The registry keeps the one instance. Message thread. */
class ZORVACloseButtonLNF : public juce::LookAndFeel_V4
{
public:
    static ZORVACloseButtonLNF& getInstance();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown) override;

    juce::Colour getCrossColourFor (const juce::Button& button, bool isHighlighted, bool isDown) const;

    /** The square the cross is fitted into: the button's height wide, centred, less 0.3 × height all round. */
    static juce::Rectangle<float> getCrossArea (const juce::Button& button);

private:
    friend class StyleRegistry;
    ZORVACloseButtonLNF();

    float crossThickness = 0.25f;
    juce::Colour crossColour { 0xffffffff };
    juce::Path crossPath;
};

/** The dialogs' close button: a grey cross with rounded corners that takes, under the mouse, the
    widget-background colour of the enclosing window's look-and-feel (0xff808080 without one). */
class ZORVADialogCloseButtonLNF : public juce::LookAndFeel_V4
{
public:
    static ZORVADialogCloseButtonLNF& getInstance();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown) override;

    juce::Colour getCrossColourFor (const juce::Button& button, bool isHighlighted, bool isDown) const;

private:
    friend class StyleRegistry;
    ZORVADialogCloseButtonLNF();

    float crossThickness = 0.25f;
    juce::Colour crossColour { 0xffc4c4c4 };
    juce::Path crossPath;
};
} // namespace tessary
