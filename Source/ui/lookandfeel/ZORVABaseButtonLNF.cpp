/*
 * Draws a pill-shaped button in two steps, background then caption, choosing the colours from the
 * button's enabled, toggled, hover and pressed state. Derived classes differ only in the colours
 * they store and the font they return from getTextButtonFont. Measuring and drawing both ask for
 * that font and share getIndents, so the width reported for a text agrees with the space it is
 * later drawn in. The setters only store colours; repainting the buttons is left to the caller.
 */
#include "ui/lookandfeel/ZORVABaseButtonLNF.h"

#include "ui/layout/TextFit.h"
#include "ui/skin/SkinFontFactory.h"

namespace tessary
{
namespace
{
constexpr int maximumTextIndent = 15;
} // namespace

ZORVABaseButtonLNF::ZORVABaseButtonLNF (const juce::ValueTree& tree) : appState (tree) {}

ZORVABaseButtonLNF::~ZORVABaseButtonLNF() = default;

void ZORVABaseButtonLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool isHighlighted, bool isDown)
{
    // The one-pixel inset leaves room for the outer half of the outline, which would otherwise be
    // cut off at the button's edge. Half the remaining height as corner size makes the ends full
    // semicircles.
    const auto area = button.getLocalBounds().toFloat().reduced (1.0f);
    const auto cornerSize = area.getHeight() / 2.0f;

    g.setColour (getFillColourFor (button, isHighlighted, isDown));
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (getOutlineColourFor (button));
    g.drawRoundedRectangle (area, cornerSize, 1.0f);
}

juce::Font ZORVABaseButtonLNF::getTextButtonFont (juce::TextButton&, int)
{
    return makeSkinRegularFont (12.0f, 0.0f, getUiLanguage (appState));
}

int ZORVABaseButtonLNF::getTextButtonWidthToFitText (juce::TextButton& button, int buttonHeight)
{
    const auto font = getTextButtonFont (button, buttonHeight);
    const auto textWidth = getDrawnTextWidth (font, button.getButtonText());
    // The final width is not known yet, but the indents depend only on the smaller side. Any width
    // from the height upwards gives the same result, so the larger of text width and height is
    // good enough. A 50-pixel text in a free-standing button 24 high, with a font height of 12,
    // needs 50 + 7 + 7 = 64.
    const auto width = juce::jmax (buttonHeight, textWidth);
    return textWidth + getHorizontalTextIndents (button, width, buttonHeight, font);
}

void ZORVABaseButtonLNF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (getCaptionColourFor (button, isHighlighted, isDown));

    const auto area = getTextArea (button, font);

    // The last argument, 0, lets JUCE apply its default limit for squeezing text horizontally
    // before it is shortened.
    if (area.getWidth() > 0)
        g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 2, 0.0f);
}

namespace
{
struct Indents
{
    int left, right;
};

// The indent grows with the corner size, more slowly on a side joined to another button, and is
// capped at 0.6 × the font height. For a height of 24 and a font height of 12 the cap is 7: a free
// side wants 2 + 12 / 2 = 8 and gets 7, a joined side gets 2 + 12 / 4 = 5.
Indents getIndents (const juce::TextButton& button, int width, int height, const juce::Font& font)
{
    const int cornerSize = juce::jmin (width, height) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    return { juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2)),
             juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2)) };
}
} // namespace

juce::Rectangle<int> ZORVABaseButtonLNF::getTextArea (const juce::TextButton& button, const juce::Font& font)
{
    const int width = button.getWidth();
    const int height = button.getHeight();
    // A height of 24 gives 7; from about 50 upwards the limit of 15 takes over.
    const int yIndent = juce::jmin (maximumTextIndent, button.proportionOfHeight (0.3f));
    const auto indents = getIndents (button, width, height, font);
    return { indents.left, yIndent, width - indents.left - indents.right, height - 2 * yIndent };
}

int ZORVABaseButtonLNF::getHorizontalTextIndents (const juce::TextButton& button, int width, int height,
                                                  const juce::Font& font)
{
    const auto indents = getIndents (button, width, height, font);
    return indents.left + indents.right;
}

void ZORVABaseButtonLNF::setColours (const Colours& c)
{
    fillColour = c.fill;
    fillOverColour = c.fillOver;
    fillOverToggledColour = c.fillOverToggled;
    fillDownColour = c.fillDown;
    fillDisabledColour = c.fillDisabled;
    outlineColour = c.outline;
    outlineDisabledColour = c.outlineDisabled;
    captionColour = c.caption;
    captionDisabledColour = c.captionDisabled;
    captionDownColour = c.captionDown;
    captionOverToggledColour = c.captionOverToggled;
}

// The colour for mouse over while toggled on is left as setColours stored it, so a style whose
// buttons toggle must set that one separately.
void ZORVABaseButtonLNF::setFillColour (juce::Colour colour)
{
    fillColour = fillOverColour = fillDownColour = fillDisabledColour = colour;
}

void ZORVABaseButtonLNF::setOutlineColour (juce::Colour colour)
{
    outlineColour = outlineDisabledColour = colour;
}

// As with the fill, the caption for mouse over while toggled on keeps its earlier value.
void ZORVABaseButtonLNF::setCaptionColour (juce::Colour colour)
{
    captionColour = captionDisabledColour = captionDownColour = colour;
}

juce::Colour ZORVABaseButtonLNF::getFillColourFor (const juce::Button& button, bool isHighlighted, bool isDown) const
{
    const bool isToggled = button.getToggleState();

    if (! button.isEnabled())
        return fillDisabledColour;
    // Must come before the pressed test: a toggled button pressed under the mouse keeps its
    // over-toggled colour, and the pressed colour would win if the two were swapped.
    if (isHighlighted && isToggled)
        return fillOverToggledColour;
    if (isDown || isToggled)
        return fillDownColour;
    if (isHighlighted)
        return fillOverColour;
    return fillColour;
}

juce::Colour ZORVABaseButtonLNF::getOutlineColourFor (const juce::Button& button) const
{
    return button.isEnabled() ? outlineColour : outlineDisabledColour;
}

// The tests run in the same order as in getFillColourFor, so a caption is always paired with the
// fill it was chosen for. The tertiary style relies on this, with black text on its white pressed
// fill.
juce::Colour ZORVABaseButtonLNF::getCaptionColourFor (const juce::Button& button, bool isHighlighted, bool isDown) const
{
    const bool isToggled = button.getToggleState();

    if (! button.isEnabled())
        return captionDisabledColour;
    if (isHighlighted && isToggled)
        return captionOverToggledColour;
    if (isDown || isToggled)
        return captionDownColour;
    return captionColour;
}
} // namespace tessary
