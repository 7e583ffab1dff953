/*
 * Draws buttons as plain links whose colour shows their state. TextLinkLNF does the measuring and
 * painting for two styles that supply only a font and a colour; the underlined pair paint for
 * themselves, as they keep room for a line. Measuring and painting ask the same virtual
 * getTextButtonFont, so a subclass that changes the font changes both together. The font is made
 * from the language in appState at each request, so a repaint picks up a new language, but the
 * button's width has to be measured again.
 */
#include "ui/lookandfeel/ZORVALinkButtonLNFs.h"

#include "ui/layout/TextFit.h"
#include "ui/skin/SkinColours.h"
#include "ui/skin/SkinFontFactory.h"
#include "ui/skin/StyleRegistry.h"

namespace tessary
{
namespace
{
/** How a link's colour changes with the button's state. */
struct LinkShades
{
    // The first two are amounts for Colour::darker, which divides the channels by 1 + the amount:
    // white at 0.2 goes from 255 to about 212. The third is an alpha.
    float downDarkening, overDarkening, disabledAlpha;

    juce::Colour apply (juce::Colour colour, const juce::Button& button, bool isHighlighted, bool isDown) const
    {
        // Pressed is tested first because JUCE reports a pressed button as highlighted too; in the
        // other order the pressed shade would never appear. A disabled button is reported as
        // neither, so it reaches the last test.
        if (isDown)
            return colour.darker (downDarkening);
        if (isHighlighted)
            return colour.darker (overDarkening);
        if (! button.isEnabled())
            return withSkinAlpha (colour, disabledAlpha);
        return colour;
    }
};

// The values follow the field order: pressed, under the mouse, disabled.
constexpr LinkShades whiteShades { 0.2f, 0.1f, 0.5f };
constexpr LinkShades blueShades { 0.5f, 0.3f, 0.7f };
} // namespace

void TextLinkLNF::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) {}

// The font overrides here ignore the height, so the width is the same for any buttonHeight.
int TextLinkLNF::getTextButtonWidthToFitText (juce::TextButton& button, int buttonHeight)
{
    return getDrawnTextWidth (getTextButtonFont (button, buttonHeight), button.getButtonText());
}

void TextLinkLNF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (getLinkColourFor (button, isHighlighted, isDown));

    // Two lines are allowed, so a button narrower than its measured text can wrap before the text
    // is squeezed.
    if (button.getWidth() > 0)
        g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 2, 0.0f);
}

ZORVALinkButtonLNF& ZORVALinkButtonLNF::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVALinkButtonLNF> (appState);
}

ZORVALinkButtonLNF::ZORVALinkButtonLNF (const juce::ValueTree& tree) : appState (tree) {}

juce::Font ZORVALinkButtonLNF::getTextButtonFont (juce::TextButton&, int)
{
    return makeSkinBoldFont (13.0f, 0.13f, getUiLanguage (appState));
}

juce::Colour ZORVALinkButtonLNF::getLinkColourFor (const juce::Button& button, bool isHighlighted, bool isDown) const
{
    return whiteShades.apply (linkColour, button, isHighlighted, isDown);
}

ZORVALinkButtonBlueLNF& ZORVALinkButtonBlueLNF::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVALinkButtonBlueLNF> (appState);
}

ZORVALinkButtonBlueLNF::ZORVALinkButtonBlueLNF (const juce::ValueTree& tree) : appState (tree) {}

juce::Font ZORVALinkButtonBlueLNF::getTextButtonFont (juce::TextButton&, int)
{
    return makeSkinBlackFont (11.0f, 0.11f, getUiLanguage (appState));
}

// The blue (93, 164, 192) becomes about (62, 109, 128) when pressed.
juce::Colour ZORVALinkButtonBlueLNF::getLinkColourFor (const juce::Button& button, bool isHighlighted, bool isDown) const
{
    return blueShades.apply (linkColour, button, isHighlighted, isDown);
}

ZORVALinkButtonUnderlineLNF& ZORVALinkButtonUnderlineLNF::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVALinkButtonUnderlineLNF> (appState);
}

ZORVALinkButtonUnderlineLNF::ZORVALinkButtonUnderlineLNF (const juce::ValueTree& tree) : appState (tree)
{
    // A constructor reaches only its own class's override; a derived style calls its own again.
    ZORVALinkButtonUnderlineLNF::resetLinkColour();
}

// linkColour has no initial value of its own and would be transparent black until this runs, which
// is why the constructors call it.
void ZORVALinkButtonUnderlineLNF::resetLinkColour()
{
    linkColour = juce::Colour (0xffffffff);
}

void ZORVALinkButtonUnderlineLNF::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) {}

juce::Font ZORVALinkButtonUnderlineLNF::getTextButtonFont (juce::TextButton&, int)
{
    return makeSkinBoldFont (12.5f, 0.11f, getUiLanguage (appState));
}

int ZORVALinkButtonUnderlineLNF::getTextButtonWidthToFitText (juce::TextButton& button, int buttonHeight)
{
    // The text leaves the last pixel column to the underline's end.
    return getDrawnTextWidth (getTextButtonFont (button, buttonHeight), button.getButtonText()) + 1;
}

void ZORVALinkButtonUnderlineLNF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted,
                                                  bool isDown)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (getLinkColourFor (button, isHighlighted, isDown));

    // Takes back the pixel that getTextButtonWidthToFitText added: a text 60 wide gives a button
    // 61 wide, and 60 are left for the text here.
    const int textWidth = button.getWidth() - 1;
    const int height = button.getHeight();

    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), 0, 0, textWidth, height, juce::Justification::centred, 1, 0.0f);

    // At height 20 the line lies at y 19 with the offset of 1, and at y 15 with the grey style's
    // 5. It uses the colour already set for the text, so both change together with the button's
    // state.
    const float lineY = (float) height - underlineOffset;
    g.drawLine (0.0f, lineY, (float) textWidth, lineY);
}

juce::Colour ZORVALinkButtonUnderlineLNF::getLinkColourFor (const juce::Button& button, bool isHighlighted, bool isDown) const
{
    return whiteShades.apply (linkColour, button, isHighlighted, isDown);
}

ZORVALinkButtonUnderlineGreyLNF& ZORVALinkButtonUnderlineGreyLNF::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVALinkButtonUnderlineGreyLNF> (appState);
}

ZORVALinkButtonUnderlineGreyLNF::ZORVALinkButtonUnderlineGreyLNF (const juce::ValueTree& tree)
    : ZORVALinkButtonUnderlineLNF (tree)
{
    // The base constructor has already run, so the offset set here replaces its 1. This class does
    // not override resetLinkColour, so the link is white.
    resetLinkColour();
    underlineOffset = 5.0f;
}

// The inherited width and paint methods call this override, so the smaller font needs no other
// change.
juce::Font ZORVALinkButtonUnderlineGreyLNF::getTextButtonFont (juce::TextButton&, int)
{
    return makeSkinRegularFont (10.5f, 0.11f, getUiLanguage (appState));
}
} // namespace tessary
