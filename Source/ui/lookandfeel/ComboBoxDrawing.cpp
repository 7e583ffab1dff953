/*
 * Drawing helpers shared by the combo-box styles. The caller passes in its own look-and-feel, so
 * fonts and borders come from that style while the geometry here stays common. The text label is
 * placed between two indents derived from the box height, and getTextIndents reports their sum for
 * code that has to size a box around its text.
 */
#include "ui/lookandfeel/ComboBoxDrawing.h"

#include "ui/lookandfeel/ZORVAComboBoxLNF.h"

namespace tessary::comboBoxDrawing
{
void drawBoxPlate (juce::Graphics& g, int width, int height, juce::Colour fill)
{
    const auto bounds = juce::Rectangle<int> (0, 0, width, height).toFloat().reduced (1.0f);
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 1.0f);
    g.setColour (juce::Colours::white);
    // The stroke is centred on its path, so half a pixel more inset keeps the whole line inside
    // the filled plate.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 1.0f, 1.0f);
}

namespace
{
int getLeftIndent (int boxHeight) { return boxHeight / 4 + 1; }
// Room for the arrow: a square of the box height plus 2. In a box 100 wide and 24 high the indents
// are 7 and 26, which leaves the label 67 pixels.
int getRightIndent (int boxHeight) { return boxHeight + 2; }
} // namespace

int getTextIndents (int boxHeight) { return getLeftIndent (boxHeight) + getRightIndent (boxHeight); }

void positionText (juce::LookAndFeel& style, juce::ComboBox& box, juce::Label& label)
{
    const auto height = box.getHeight();
    label.setBounds (getLeftIndent (height), 1, box.getWidth() - getTextIndents (height), height - 2);
    label.setFont (style.getComboBoxFont (box));
}

void drawLabel (juce::LookAndFeel& style, juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = style.getLabelFont (label);
        const auto area = style.getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        // The line count is how many whole font heights fit: 30 pixels with a font height of 14
        // give 2. A label lower than its font still gets one line.
        g.drawFittedText (ZORVAComboBoxLNF::getItemDisplayText (label.getText()), area, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

void drawSeparator (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    auto r = area.reduced (5, 0);
    // Removes the rows above the line. With a height of 9 it takes 4, so the line falls on the
    // fifth row, the exact middle.
    r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));
    g.setColour (colour);
    g.fillRect (r.removeFromTop (1));
}
} // namespace tessary::comboBoxDrawing
