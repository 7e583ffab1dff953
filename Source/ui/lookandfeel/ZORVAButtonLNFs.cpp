/*
 * Defines the concrete pill buttons as colour tables plus, for some, a font. Each constructor
 * copies its table into the base class, which does all the drawing. The constructors are private
 * and open to the style registry, so getInstance is the way to reach a style. As an instance is
 * shared, a colour changed through a setter affects every button that uses that style.
 */
#include "ui/lookandfeel/ZORVAButtonLNFs.h"

#include "ui/skin/SkinColours.h"
#include "ui/skin/SkinFontFactory.h"
#include "ui/skin/StyleRegistry.h"

namespace tessary
{
namespace
{
// The tables below are built from these constants, and globals in one file are initialised from
// top to bottom, so the colours must stay above the tables.
const juce::Colour transparentBlack (0x00000000);
const juce::Colour transparentWhite (0x00ffffff);
const juce::Colour white (0xffffffff);
const juce::Colour black (0xff000000);
const juce::Colour grey (0xff999999);
const juce::Colour blue (0xff5da4c0);
const juce::Colour amber (0xff5c4301);

// Secondary and dialog buttons.
const ZORVABaseButtonLNF::Colours blueSet {
    blue, blue.darker (0.1f), transparentBlack, blue.darker (0.2f), grey,
    transparentBlack, transparentBlack,
    white, white, white.darker (0.2f), transparentBlack,
};

// Entries follow the field order of Colours, so moving a field there silently shifts every table
// here. This is the one table with visible colours for mouse over while toggled on, which makes it
// the one suited to buttons that stay on.
const ZORVABaseButtonLNF::Colours tertiarySet {
    transparentWhite, withSkinAlpha (black, 0.4f), withSkinAlpha (grey, 0.4f), white, transparentWhite,
    white, withSkinAlpha (white, 0.4f),
    white, withSkinAlpha (white, 0.4f), black, white,
};

// A larger amount passed to darker gives a darker shade. Amber, 92, 67, 1 in red, green and blue,
// becomes 83, 60, 0 under the mouse at 0.1 and 76, 55, 0 when pressed at 0.2.
const ZORVABaseButtonLNF::Colours alertSet {
    amber, amber.darker (0.1f), transparentBlack, amber.darker (0.2f), grey,
    juce::Colour (0xffdc9f00), grey,
    white, white, white.darker (0.1f), transparentBlack,
};

// Under the mouse and when pressed, a thin layer of black darkens whatever lies behind the button,
// so the effect works on any panel colour. A call to setFillColour replaces these steps with one
// flat colour.
const ZORVABaseButtonLNF::Colours callToActionSet {
    transparentWhite, withSkinAlpha (black, 0.1f), transparentBlack, withSkinAlpha (black, 0.2f), grey,
    black, black,
    white, white, white.darker (0.1f), transparentBlack,
};

// Fill and outline stay clear in every state, which leaves the slightly darker caption as the only
// sign of a press.
const ZORVABaseButtonLNF::Colours dismissSet {
    transparentWhite, transparentWhite, transparentBlack, transparentWhite, transparentWhite,
    transparentWhite, transparentWhite,
    white, white, white.darker (0.1f), transparentBlack,
};
} // namespace

ZORVASecondaryButtonLNF& ZORVASecondaryButtonLNF::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVASecondaryButtonLNF> (appState);
}

ZORVASecondaryButtonLNF::ZORVASecondaryButtonLNF (const juce::ValueTree& tree) : ZORVABaseButtonLNF (tree)
{
    setColours (blueSet);
}

ZORVADialogButtonLNF& ZORVADialogButtonLNF::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVADialogButtonLNF> (appState);
}

// The blue table is copied, so recolouring this style later leaves the secondary button alone.
ZORVADialogButtonLNF::ZORVADialogButtonLNF (const juce::ValueTree& tree) : ZORVABaseButtonLNF (tree)
{
    setColours (blueSet);
}

// The base class uses this font for measuring as well as drawing, so the letter spacing is
// included in the width it reports.
juce::Font ZORVADialogButtonLNF::getTextButtonFont (juce::TextButton&, int)
{
    return makeSkinBoldFont (9.0f, 0.2f, getUiLanguage (appState));
}

ZORVATertiaryButtonLNF& ZORVATertiaryButtonLNF::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVATertiaryButtonLNF> (appState);
}

ZORVATertiaryButtonLNF::ZORVATertiaryButtonLNF (const juce::ValueTree& tree) : ZORVABaseButtonLNF (tree)
{
    setColours (tertiarySet);
}

ZORVAAlertButtonLNF& ZORVAAlertButtonLNF::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVAAlertButtonLNF> (appState);
}

ZORVAAlertButtonLNF::ZORVAAlertButtonLNF (const juce::ValueTree& tree) : ZORVABaseButtonLNF (tree)
{
    setColours (alertSet);
}

juce::Font ZORVAAlertButtonLNF::getTextButtonFont (juce::TextButton&, int)
{
    return makeSkinRegularFont (10.0f, 0.0f, getUiLanguage (appState));
}

ZORVAInAppMessageCtaButtonLNF& ZORVAInAppMessageCtaButtonLNF::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVAInAppMessageCtaButtonLNF> (appState);
}

// These are only starting colours, which the setters can replace while the instance lives.
ZORVAInAppMessageCtaButtonLNF::ZORVAInAppMessageCtaButtonLNF (const juce::ValueTree& tree) : ZORVABaseButtonLNF (tree)
{
    setColours (callToActionSet);
}

juce::Font ZORVAInAppMessageCtaButtonLNF::getTextButtonFont (juce::TextButton&, int)
{
    return makeSkinRegularFont (9.0f, 0.0f, getUiLanguage (appState));
}

ZORVAInAppMessageDismissButtonLNF& ZORVAInAppMessageDismissButtonLNF::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVAInAppMessageDismissButtonLNF> (appState);
}

ZORVAInAppMessageDismissButtonLNF::ZORVAInAppMessageDismissButtonLNF (const juce::ValueTree& tree)
    : ZORVABaseButtonLNF (tree)
{
    setColours (dismissSet);
}

juce::Font ZORVAInAppMessageDismissButtonLNF::getTextButtonFont (juce::TextButton&, int)
{
    return makeSkinRegularFont (9.0f, 0.0f, getUiLanguage (appState));
}
} // namespace tessary
