#include "ui/lookandfeel/ZORVAPrimaryButtonLNF.h"

#include "localisation/Localisation.h"
#include "ui/skin/SkinFontFactory.h"
#include "ui/skin/SkinImages.h"
#include "ui/skin/StyleRegistry.h"

namespace tessary
{
namespace
{
constexpr int extraLeftIndent = 20;
constexpr int textTop = 4;
} // namespace

ZORVAPrimaryButtonLNF& ZORVAPrimaryButtonLNF::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVAPrimaryButtonLNF> (appState);
}

ZORVAPrimaryButtonLNF::ZORVAPrimaryButtonLNF (const juce::ValueTree& tree) : appState (tree) {}

void ZORVAPrimaryButtonLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                  bool isHighlighted, bool isDown)
{
    const auto [area, opacity] = getPlatePlacement (button, isHighlighted, isDown);

    if (auto* plate = getSkinImages().primaryButton.get())
        plate->drawWithin (g, area, juce::RectanglePlacement::stretchToFit, opacity);
}

juce::Font ZORVAPrimaryButtonLNF::getTextButtonFont (juce::TextButton&, int)
{
    return makeSkinTitleFont (18.0f, 0.0f, getUiLanguage (appState));
}

void ZORVAPrimaryButtonLNF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (getCaptionColourFor (button, isHighlighted, isDown));

    const auto area = getTextArea (button, font);

    if (area.getWidth() > 0)
        g.drawFittedText (toUpperCaseWithAccents (button.getButtonText()), area, juce::Justification::centredTop, 2, 0.0f);
}

std::pair<juce::Rectangle<float>, float> ZORVAPrimaryButtonLNF::getPlatePlacement (const juce::Button& button,
                                                                                   bool isHighlighted, bool isDown)
{
    const auto area = button.getLocalBounds().toFloat();

    if (isDown)
        return { area.reduced (0.75f), 0.9f };
    if (isHighlighted)
        return { area, 0.95f };
    return { area, 1.0f };
}

juce::Colour ZORVAPrimaryButtonLNF::getCaptionColourFor (const juce::Button& button, bool isHighlighted, bool isDown)
{
    const juce::Colour white (0xffffffff);
    return (! button.isEnabled() || isHighlighted || isDown) ? white.darker (0.05f) : white;
}

juce::Rectangle<int> ZORVAPrimaryButtonLNF::getTextArea (const juce::TextButton& button, const juce::Font& font)
{
    const int width = button.getWidth();
    const int height = button.getHeight();
    const int cornerSize = juce::jmin (width, height) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2)) + extraLeftIndent;
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    return { leftIndent, textTop, width - leftIndent - rightIndent - extraLeftIndent, height - 2 * textTop };
}
} // namespace tessary
