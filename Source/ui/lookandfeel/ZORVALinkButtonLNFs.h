#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** What the text links share: the button's text, centred, in up to two lines, in the colour
    getLinkColourFor gives, with no background; the width to fit is the text's own width. Message thread. */
class TextLinkLNF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    int getTextButtonWidthToFitText (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown) override;

    /** The text's colour in the button's state. */
    virtual juce::Colour getLinkColourFor (const juce::Button& button, bool isHighlighted, bool isDown) const = 0;

protected:
    TextLinkLNF() = default;
};

/** A text link in white Lato Bold 13, darker while the mouse is over it or it is pressed, translucent while
    disabled. The registry keeps the one instance. Message thread. */
class ZORVALinkButtonLNF : public TextLinkLNF
{
public:
    static ZORVALinkButtonLNF& getInstance (const juce::ValueTree& appState);

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

    /** White; darker 0.2 pressed, else darker 0.1 under the mouse, else alpha 0.5 disabled. */
    juce::Colour getLinkColourFor (const juce::Button& button, bool isHighlighted, bool isDown) const override;

private:
    friend class StyleRegistry;
    explicit ZORVALinkButtonLNF (const juce::ValueTree& appState);

    juce::ValueTree appState;
    juce::Colour linkColour { 0xffffffff };
};

/** The link in blue Lato Black 11: darker 0.5 pressed, darker 0.3 under the mouse, alpha 0.7 disabled. */
class ZORVALinkButtonBlueLNF : public TextLinkLNF
{
public:
    static ZORVALinkButtonBlueLNF& getInstance (const juce::ValueTree& appState);

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    juce::Colour getLinkColourFor (const juce::Button& button, bool isHighlighted, bool isDown) const override;

private:
    friend class StyleRegistry;
    explicit ZORVALinkButtonBlueLNF (const juce::ValueTree& appState);

    juce::ValueTree appState;
    juce::Colour linkColour { 0xff5da4c0 };
};

/** An underlined link: one line of white Lato Bold 12.5 and a one-pixel line `underlineOffset` pixels above
    the bottom edge that runs under the whole button, whatever the length of the text. Colours as the white
    link. */
class ZORVALinkButtonUnderlineLNF : public juce::LookAndFeel_V4
{
public:
    static ZORVALinkButtonUnderlineLNF& getInstance (const juce::ValueTree& appState);

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    int getTextButtonWidthToFitText (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown) override;

    /** Sets the link colour back to white. */
    virtual void resetLinkColour();

    juce::Colour getLinkColourFor (const juce::Button& button, bool isHighlighted, bool isDown) const;
    float getUnderlineOffset() const noexcept { return underlineOffset; }

protected:
    explicit ZORVALinkButtonUnderlineLNF (const juce::ValueTree& appState);

    juce::ValueTree appState;
    juce::Colour linkColour;
    float underlineOffset = 1.0f;

private:
    friend class StyleRegistry;
};

/** The underlined link in Lato Regular 10.5 with the line 5 pixels above the bottom edge. */
class ZORVALinkButtonUnderlineGreyLNF : public ZORVALinkButtonUnderlineLNF
{
public:
    static ZORVALinkButtonUnderlineGreyLNF& getInstance (const juce::ValueTree& appState);

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

private:
    friend class StyleRegistry;
    explicit ZORVALinkButtonUnderlineGreyLNF (const juce::ValueTree& appState);
};
} // namespace tessary
