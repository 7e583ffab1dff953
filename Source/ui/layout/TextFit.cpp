/*
 * Measures controls through the look-and-feel they have at the time of the call, so style and text
 * must be set before a width is asked for. The results are plain numbers: no control is resized
 * here.
 */
#include "ui/layout/TextFit.h"

#include "ui/lookandfeel/ZORVAComboBoxLNF.h"

namespace tessary
{
int getDrawnTextWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

int getFittedButtonWidth (juce::TextButton& button, int height, int leastWidth)
{
    return juce::jmax (leastWidth, button.getLookAndFeel().getTextButtonWidthToFitText (button, height));
}

int getFittedLabelWidth (juce::Label& label, int leastWidth)
{
    auto& style = label.getLookAndFeel();
    const auto border = style.getLabelBorderSize (label);
    return juce::jmax (leastWidth, getDrawnTextWidth (style.getLabelFont (label), label.getText())
                                       + border.getLeftAndRight());
}

int getFittedComboBoxWidth (juce::ComboBox& box, int height, int leastWidth)
{
    if (auto* style = dynamic_cast<ZORVAComboBoxLNF*> (&box.getLookAndFeel()))
        return juce::jmax (leastWidth, style->getBoxWidthToFitItems (box, height));
    return leastWidth;
}

juce::Rectangle<int> widenedToTheLeft (juce::Rectangle<int> bounds, int width)
{
    // Bounds from x = 612 to 704 widened to 120 start at 584; a smaller width leaves them
    // unchanged.
    return width > bounds.getWidth() ? bounds.withLeft (bounds.getRight() - width) : bounds;
}
} // namespace tessary
