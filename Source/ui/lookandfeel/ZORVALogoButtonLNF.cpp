/*
 * Shows the logo picture as a button, with the press and hover feedback made only from a change of
 * opacity and a slight shrink. Placement is worked out apart from the painting, in a static method
 * that needs no graphics context.
 */
#include "ui/lookandfeel/ZORVALogoButtonLNF.h"

#include "ui/skin/SkinImages.h"
#include "ui/skin/StyleRegistry.h"

namespace tessary
{
ZORVALogoButtonLNF& ZORVALogoButtonLNF::getInstance()
{
    return StyleRegistry::getInstance().getStyle<ZORVALogoButtonLNF>();
}

void ZORVALogoButtonLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool isHighlighted, bool isDown)
{
    const auto [area, opacity] = getLogoPlacement (button, isHighlighted, isDown);

    // Without a loaded logo the button paints nothing but still works.
    if (auto* logo = getSkinImages().logo.get())
        logo->drawWithin (g, area, juce::RectanglePlacement::centred, opacity);
}

void ZORVALogoButtonLNF::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) {}

std::pair<juce::Rectangle<float>, float> ZORVALogoButtonLNF::getLogoPlacement (const juce::Button& button,
                                                                               bool isHighlighted, bool isDown)
{
    const auto area = button.getLocalBounds().toFloat();

    // Pressed must be tested before highlighted, since a pressed button counts as both. A 100 by
    // 40 button then gives 99.5 by 39.5 at (0.25, 0.25).
    if (isDown)
        return { area.reduced (0.25f), 0.6f };
    if (isHighlighted)
        return { area, 0.8f };
    return { area, 1.0f };
}
} // namespace tessary
