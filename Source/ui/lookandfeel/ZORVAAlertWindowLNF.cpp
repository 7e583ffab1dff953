/*
 * Paints alert windows, plain text buttons and tooltips for the whole application. Button
 * backgrounds are handed to the tertiary button style, while captions are drawn here with this
 * class's own font and indents. The alert and button fonts are built on request for the language
 * found in the application state, so nothing is cached between calls. JUCE calls these overrides
 * while it lays out and paints.
 */
#include "ui/lookandfeel/ZORVAAlertWindowLNF.h"

#include "ui/lookandfeel/ZORVAButtonLNFs.h"
#include "ui/skin/SkinColours.h"
#include "ui/skin/SkinFontFactory.h"
#include "ui/skin/StyleRegistry.h"

namespace tessary
{
ZORVAAlertWindowLNF& ZORVAAlertWindowLNF::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVAAlertWindowLNF> (appState);
}

// Copying a ValueTree copies a reference to the same node, so later changes to the state are seen
// here without a new instance.
ZORVAAlertWindowLNF::ZORVAAlertWindowLNF (const juce::ValueTree& tree) : appState (tree)
{
}

ZORVAAlertWindowLNF::~ZORVAAlertWindowLNF() = default;

void ZORVAAlertWindowLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                const juce::Colour& backgroundColour, bool isHighlighted, bool isDown)
{
    ZORVATertiaryButtonLNF::getInstance (appState).drawButtonBackground (g, button, backgroundColour, isHighlighted, isDown);
}

juce::Font ZORVAAlertWindowLNF::getTextButtonFont (juce::TextButton&, int)
{
    return makeSkinBoldFont (14.0f, 0.0f, getUiLanguage (appState));
}

void ZORVAAlertWindowLNF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (button.isEnabled() ? juce::Colours::white : withSkinAlpha (juce::Colours::white, 0.25f));

    // At most 4 pixels, reached from a height of 12 up: 0.3 × 12 is 3.6, which rounds to 4.
    const auto yIndent = juce::jmin (4, juce::roundToInt ((float) button.getHeight() * 0.3f));
    const auto cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    // A side joined to a neighbouring button has no rounded end and needs less room. In a wide
    // button 38 high the corner size is 19, giving 2 + 9 = 11 on a free side and 2 + 4 = 6 on a
    // joined one. The cap of 0.6 × the font height, 8 for a font 14 high, then cuts the free side
    // to 8.
    const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const auto textWidth = button.getWidth() - leftIndent - rightIndent;

    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2,
                          juce::Justification::centred, 2);
}

// Works in the alert's own coordinates, so the position passed in is dropped. An alert of 400 ×
// 200 gives x 1, y 30, width 398 and height 198 - 38 - 20 = 140. The button height is part of the
// sum, so changing it also changes the text area.
juce::Rectangle<int> ZORVAAlertWindowLNF::getAlertTextArea (juce::Rectangle<int> alertBounds)
{
    const auto inner = alertBounds.withZeroOrigin().reduced (1);
    return { inner.getX(), 30, inner.getWidth(), inner.getHeight() - getAlertWindowButtonHeight() - 20 };
}

void ZORVAAlertWindowLNF::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                        juce::TextLayout& textLayout)
{
    // The fill comes before the clip is narrowed, otherwise the outermost pixel would stay
    // unpainted.
    g.fillAll (juce::Colour (alertFillArgb));

    // The frame is drawn inside this clip, so only its inner half shows.
    g.reduceClipRegion (alert.getLocalBounds().reduced (1));
    textLayout.draw (g, getAlertTextArea (alert.getLocalBounds()).toFloat());

    g.setColour (juce::Colours::black);
    g.drawRect (alert.getLocalBounds().toFloat().reduced (0.5f), 1.0f);
}

int ZORVAAlertWindowLNF::getAlertWindowButtonHeight()
{
    return 38;
}

juce::Font ZORVAAlertWindowLNF::getAlertWindowTitleFont()
{
    return makeSkinRegularFont (18.0f, 0.0f, getUiLanguage (appState));
}

juce::Font ZORVAAlertWindowLNF::getAlertWindowMessageFont()
{
    return makeSkinRegularFont (14.0f, 0.0f, getUiLanguage (appState));
}

juce::Font ZORVAAlertWindowLNF::getAlertWindowFont()
{
    return makeSkinRegularFont (14.0f, 0.0f, getUiLanguage (appState));
}

void ZORVAAlertWindowLNF::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<int> bounds (0, 0, width, height);
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRect (bounds);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (bounds.toFloat().reduced (0.5f), 1.0f);

    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    // This font and the 400-pixel limit below must match what JUCE's getTooltipBounds measures
    // with, as that method is not overridden here and decides the tooltip's size. A different font
    // would no longer fit the box.
    string.append (text, juce::Font (13.0f, juce::Font::bold), findColour (juce::TooltipWindow::textColourId));

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (string, 400.0f);
    layout.draw (g, bounds.toFloat());
}
} // namespace tessary
