#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** The pill-shaped text button of the edition: a fill and a one-pixel outline with fully rounded ends, and
    the text centred in it. The members (secondary, tertiary, dialog, alert, and the in-app message buttons)
    set the colours in their constructors and may change the font; the base starts every colour as
    transparent black and draws with Lato Regular 12.

    Colour rules, the first that matches wins:
        fill:    disabled → fillDisabled; mouse over and toggled on → fillOverToggled;
                 down or toggled on → fillDown; mouse over → fillOver; otherwise fill
        outline: disabled → outlineDisabled; otherwise outline
        text:    disabled → captionDisabled; mouse over and toggled on → captionOverToggled;
                 down or toggled on → captionDown; otherwise caption (mouse over alone keeps it)

    The style registry keeps the one instance of each member (their getInstance). Drawing on the message
    thread; the setters there or under the message-manager lock. */
class ZORVABaseButtonLNF : public juce::LookAndFeel_V4
{
public:
    /** The eleven colours of a member, in field order. */
    struct Colours
    {
        juce::Colour fill, fillOver, fillOverToggled, fillDown, fillDisabled;
        juce::Colour outline, outlineDisabled;
        juce::Colour caption, captionDisabled, captionDown, captionOverToggled;
    };

    ~ZORVABaseButtonLNF() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

    /** The least width at which the text is drawn whole on one line: its width as drawn plus the indents
        of getTextArea at that height (for a button at least as wide as high). */
    int getTextButtonWidthToFitText (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown) override;

    /** Sets the fill of the normal, mouse-over, pressed and disabled states. */
    void setFillColour (juce::Colour colour);

    /** Sets the outline of the enabled and disabled states. */
    void setOutlineColour (juce::Colour colour);

    /** Sets the text of the normal, disabled and pressed states. */
    void setCaptionColour (juce::Colour colour);

    juce::Colour getFillColourFor (const juce::Button& button, bool isHighlighted, bool isDown) const;
    juce::Colour getOutlineColourFor (const juce::Button& button) const;
    juce::Colour getCaptionColourFor (const juce::Button& button, bool isHighlighted, bool isDown) const;

    /** Where the text goes in a button of this style drawn with `font`: indented from the ends by up to the
        font's size and from top and bottom by 0.3 × the height, at most 15. An empty or negative width means
        no text is drawn. */
    static juce::Rectangle<int> getTextArea (const juce::TextButton& button, const juce::Font& font);

    /** The indents getTextArea leaves left and right of the text, together, for a button `width` × `height`. */
    static int getHorizontalTextIndents (const juce::TextButton& button, int width, int height, const juce::Font& font);

protected:
    explicit ZORVABaseButtonLNF (const juce::ValueTree& appState);

    void setColours (const Colours& colours);

    juce::ValueTree appState;
    juce::Colour fillColour, fillOverColour, fillOverToggledColour, fillDownColour, fillDisabledColour;
    juce::Colour outlineColour, outlineDisabledColour;
    juce::Colour captionColour, captionDisabledColour, captionDownColour, captionOverToggledColour;
};
} // namespace tessary
