/*
 * Paints the call-to-action button in two steps, the plate picture and then the caption, from the
 * same mouse and press flags. Placement, opacity and caption colour come from static helpers; the
 * font follows the UI language in the state tree. Width calculation and drawing both add
 * extraLeftIndent to ZORVABaseButtonLNF's indents, so they have to change together.
 */
#include "ui/lookandfeel/ZORVAPrimaryButtonLNF.h"

#include "localisation/Localisation.h"
#include "ui/layout/TextFit.h"
#include "ui/lookandfeel/ZORVABaseButtonLNF.h"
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

    // Without a picture the background stays unpainted and the caption is still drawn.
    if (auto* plate = getSkinImages().primaryButton.get())
        plate->drawWithin (g, area, juce::RectanglePlacement::stretchToFit, opacity);
}

juce::Font ZORVAPrimaryButtonLNF::getTextButtonFont (juce::TextButton&, int)
{
    return makeSkinTitleFont (18.0f, 0.0f, getUiLanguage (appState));
}

int ZORVAPrimaryButtonLNF::getTextButtonWidthToFitText (juce::TextButton& button, int buttonHeight)
{
    const auto font = getTextButtonFont (button, buttonHeight);
    // Measured in upper case because drawButtonText draws it that way.
    const auto textWidth = getDrawnTextWidth (font, toUpperCaseWithAccents (button.getButtonText()));
    // The indents rule needs a button width before one is known, so the text width stands in,
    // raised to at least the height.
    const auto width = juce::jmax (buttonHeight, textWidth);
    return textWidth + ZORVABaseButtonLNF::getHorizontalTextIndents (button, width, buttonHeight, font) + 2 * extraLeftIndent;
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

    // Pressed is tested first: a button held down is normally under the mouse too and would
    // otherwise get the hover opacity.
    if (isDown)
        return { area.reduced (0.75f), 0.9f };
    if (isHighlighted)
        return { area, 0.95f };
    return { area, 1.0f };
}

juce::Colour ZORVAPrimaryButtonLNF::getCaptionColourFor (const juce::Button& button, bool isHighlighted, bool isDown)
{
    const juce::Colour white (0xffffffff);
    // Each channel is divided by 1.05, so 255 becomes 242.
    return (! button.isEnabled() || isHighlighted || isDown) ? white.darker (0.05f) : white;
}

juce::Rectangle<int> ZORVAPrimaryButtonLNF::getTextArea (const juce::TextButton& button, const juce::Font& font)
{
    const int width = button.getWidth();
    const int height = button.getHeight();
    const auto pillArea = ZORVABaseButtonLNF::getTextArea (button, font);
    const int leftIndent = pillArea.getX() + extraLeftIndent;
    const int rightIndent = width - pillArea.getRight();
    // With a width of 200 and a pill area from 10 to 190, the indents are 30 and 10, leaving 200 -
    // 30 - 10 - 20 = 140: the text runs from 30 to 170. A narrow button can bring the width to 0
    // or below, which drawButtonText checks.
    return { leftIndent, textTop, width - leftIndent - rightIndent - extraLeftIndent, height - 2 * textTop };
}
} // namespace tessary
