/*
 * Draws title-bar buttons as a single filled path, with no background or caption. Each derived
 * constructor adds its strokes in a unit square, and the base scales the finished path to the
 * button whenever it paints. The shared instances come from the style registry.
 */
#include "ui/lookandfeel/TitlebarButtonLNF.h"

#include "ui/skin/StyleRegistry.h"

namespace tessary
{
TitlebarButtonBaseLNF::~TitlebarButtonBaseLNF() = default;

// Only the height sets the size; the width just moves the centre. A button 30 high gives a
// 30-pixel square, reduced by 9 on each side to 12.
juce::Rectangle<float> TitlebarButtonBaseLNF::getIconArea (juce::Rectangle<int> buttonBounds)
{
    const auto height = (float) buttonBounds.getHeight();
    return buttonBounds.toFloat().withSizeKeepingCentre (height, height).reduced (0.3f * height);
}

// Hover is tested first, so a button pressed or disabled under the mouse still gets the hover
// colour. The fallback grey serves buttons outside a ResizableWindow and windows whose look is not
// a LookAndFeel_V4.
juce::Colour TitlebarButtonBaseLNF::getFillColour (const juce::Button& button, bool isHighlighted, bool isDown) const
{
    if (isHighlighted)
    {
        auto* window = button.findParentComponentOfClass<juce::ResizableWindow>();

        if (window != nullptr)
            if (auto* lookAndFeel = dynamic_cast<juce::LookAndFeel_V4*> (&window->getLookAndFeel()))
                return lookAndFeel->getCurrentColourScheme().getUIColour (
                    juce::LookAndFeel_V4::ColourScheme::UIColour::widgetBackground);

        return juce::Colour (fallbackHoverArgb);
    }

    return (button.isEnabled() && ! isDown) ? iconColour : iconColour.withAlpha (0.6f);
}

void TitlebarButtonBaseLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                  bool isHighlighted, bool isDown)
{
    const auto area = getIconArea (button.getLocalBounds());

    g.setColour (getFillColour (button, isHighlighted, isDown));
    // Keeps the path's proportions and centres it, so the minimize bar stays a thin line instead
    // of filling the square.
    g.fillPath (iconPath, iconPath.getTransformToScaleToFit (area, true));
}

// Left empty on purpose: the inherited version would draw the button's text over the icon.
void TitlebarButtonBaseLNF::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) {}

void TitlebarButtonBaseLNF::addSegment (float x1, float y1, float x2, float y2)
{
    iconPath.addLineSegment ({ x1, y1, x2, y2 }, lineThickness);
}

juce::LookAndFeel* CloseWindowButtonLNF::getInstance()
{
    return &StyleRegistry::getInstance().getStyle<CloseWindowButtonLNF>();
}

CloseWindowButtonLNF::CloseWindowButtonLNF()
{
    addSegment (0.0f, 0.0f, 1.0f, 1.0f);
    addSegment (1.0f, 0.0f, 0.0f, 1.0f);
}

juce::LookAndFeel* MinimizeWindowButtonLNF::getInstance()
{
    return &StyleRegistry::getInstance().getStyle<MinimizeWindowButtonLNF>();
}

MinimizeWindowButtonLNF::MinimizeWindowButtonLNF()
{
    addSegment (0.0f, 0.5f, 1.0f, 0.5f);
}
} // namespace tessary
