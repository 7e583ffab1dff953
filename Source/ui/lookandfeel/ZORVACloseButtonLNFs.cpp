/*
 * Paints two kinds of close button as a cross. Each style builds its path once, in the unit
 * square, when it is constructed; a paint then picks a colour from the button's state and fills
 * that path, scaled into a square worked out from the button's height. The dialog style uses the
 * other style's area and the same colour rule for a button that is not highlighted, so a change to
 * either shows in both. The text hooks are empty, so a button's text never covers the cross.
 */
#include "ui/lookandfeel/ZORVACloseButtonLNFs.h"

#include "ui/skin/SkinColours.h"
#include "ui/skin/StyleRegistry.h"

namespace tessary
{
namespace
{
/** Two strokes across the unit square. */
juce::Path makeCross (float thickness)
{
    juce::Path cross;
    cross.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, thickness);
    cross.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, thickness);
    return cross;
}

juce::Colour getNormalCrossColour (juce::Colour crossColour, const juce::Button& button, bool isDown)
{
    return (button.isEnabled() && ! isDown) ? crossColour : withSkinAlpha (crossColour, 0.6f);
}

void fillCross (juce::Graphics& g, const juce::Path& cross, const juce::Button& button, juce::Colour colour)
{
    g.setColour (colour);
    // The stroke ends stick out a little past the unit square, so the scale comes from the path's
    // real bounds. The whole outline, thickness included, then stays inside the area, and true
    // keeps its proportions.
    g.fillPath (cross, cross.getTransformToScaleToFit (ZORVACloseButtonLNF::getCrossArea (button), true));
}
} // namespace

ZORVACloseButtonLNF& ZORVACloseButtonLNF::getInstance()
{
    return StyleRegistry::getInstance().getStyle<ZORVACloseButtonLNF>();
}

// Members are initialised in declaration order, so crossThickness must stay declared before
// crossPath, which reads it here.
ZORVACloseButtonLNF::ZORVACloseButtonLNF() : crossPath (makeCross (crossThickness)) {}

void ZORVACloseButtonLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool isHighlighted, bool isDown)
{
    fillCross (g, crossPath, button, getCrossColourFor (button, isHighlighted, isDown));
}

void ZORVACloseButtonLNF::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) {}

juce::Colour ZORVACloseButtonLNF::getCrossColourFor (const juce::Button& button, bool isHighlighted, bool isDown) const
{
    return isHighlighted ? withSkinAlpha (crossColour, 0.8f) : getNormalCrossColour (crossColour, button, isDown);
}

juce::Rectangle<float> ZORVACloseButtonLNF::getCrossArea (const juce::Button& button)
{
    const auto height = button.getHeight();
    // A button 50 wide and 20 high gives the centred square x 15 to 35, then loses 6 on each side:
    // an 8 by 8 area at (21, 6).
    return button.getLocalBounds().withSizeKeepingCentre (height, height).toFloat().reduced (0.3f * (float) height);
}

ZORVADialogCloseButtonLNF& ZORVADialogCloseButtonLNF::getInstance()
{
    return StyleRegistry::getInstance().getStyle<ZORVADialogCloseButtonLNF>();
}

// The radius 0.1 is in unit-square terms, so the rounding grows and shrinks with the button.
ZORVADialogCloseButtonLNF::ZORVADialogCloseButtonLNF()
    : crossPath (makeCross (crossThickness).createPathWithRoundedCorners (0.1f))
{
}

void ZORVADialogCloseButtonLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                      bool isHighlighted, bool isDown)
{
    fillCross (g, crossPath, button, getCrossColourFor (button, isHighlighted, isDown));
}

void ZORVADialogCloseButtonLNF::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) {}

juce::Colour ZORVADialogCloseButtonLNF::getCrossColourFor (const juce::Button& button, bool isHighlighted, bool isDown) const
{
    if (! isHighlighted)
        return getNormalCrossColour (crossColour, button, isDown);

    // Looked up at each highlighted paint, so a button moved to another window, or a changed
    // colour scheme, needs no notice here.
    if (auto* window = button.findParentComponentOfClass<juce::ResizableWindow>())
        if (auto* lookAndFeel = dynamic_cast<juce::LookAndFeel_V4*> (&window->getLookAndFeel()))
            return lookAndFeel->getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::widgetBackground);

    // Reached when the button has no enclosing window or the window's look-and-feel is not a
    // LookAndFeel_V4.
    return juce::Colour (0xff808080);
}
} // namespace tessary
