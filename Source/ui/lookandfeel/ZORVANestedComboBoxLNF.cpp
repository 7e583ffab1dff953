/*
 * Draws a combo box whose list has rows that open submenus, along with the rows of that list. The
 * box and its rows start from the same font, and item texts pass through ZORVAComboBoxLNF's
 * translation, so both kinds of selector show the same words. Row painting goes in layers:
 * background, text, then the tick on top. Box plate, separators, text position and label come from
 * the shared comboBoxDrawing helpers.
 */
#include "ui/lookandfeel/ZORVANestedComboBoxLNF.h"

#include "ui/lookandfeel/ComboBoxDrawing.h"
#include "ui/lookandfeel/ZORVAComboBoxLNF.h"
#include "ui/skin/SkinFontFactory.h"
#include "ui/skin/StyleRegistry.h"

namespace tessary
{
ZORVANestedComboBoxLNF& ZORVANestedComboBoxLNF::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVANestedComboBoxLNF> (appState);
}

ZORVANestedComboBoxLNF::ZORVANestedComboBoxLNF (const juce::ValueTree& tree) : appState (tree)
{
}

ZORVANestedComboBoxLNF::~ZORVANestedComboBoxLNF() = default;

// Serves the closed box and the rows alike, so a change here affects both; the plain rows then set
// their own height.
juce::Font ZORVANestedComboBoxLNF::getPopupRowFont()
{
    return makeSkinBoldFont (16.0f, 0.1f, getUiLanguage (appState));
}

juce::Font ZORVANestedComboBoxLNF::getComboBoxFont (juce::ComboBox&)
{
    return getPopupRowFont();
}

void ZORVANestedComboBoxLNF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                           juce::ComboBox& box)
{
    // The nested box opens no framework list, so there is no open-list case here.
    const auto hovered = box.isEnabled() && box.isMouseOver (true);
    comboBoxDrawing::drawBoxPlate (g, width, height, hovered ? hoverFillColour : boxFillColour);
    drawComboArrow (g, width, height, hovered ? juce::Colours::white.darker (0.5f) : juce::Colours::white);
}

void ZORVANestedComboBoxLNF::drawComboArrow (juce::Graphics& g, int width, int height, juce::Colour strokeColour)
{
    // The triangle is always 8 by 5 pixels, centred vertically and 12 from the right edge. For 120
    // by 40 it runs from x 100 to 108 at y 17.5, with its tip at (104, 22.5).
    const auto right = (float) width - 12.0f;
    const auto left = right - 8.0f;
    const auto top = (float) height / 2.0f - 2.5f;
    const auto bottom = (float) height / 2.0f + 2.5f;

    juce::Path arrow;
    arrow.addTriangle (left, top, right, top, (left + right) / 2.0f, bottom);
    g.setColour (juce::Colours::white);
    g.fillPath (arrow);
    // Only the outline takes the hover colour; the filling stays white.
    g.setColour (strokeColour);
    g.strokePath (arrow, juce::PathStrokeType (0.8f));
}

void ZORVANestedComboBoxLNF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    comboBoxDrawing::positionText (*this, box, label);
}

void ZORVANestedComboBoxLNF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (juce::Colour (popupBackgroundArgb));
    g.setColour (juce::Colour (popupFrameArgb));
    g.drawRect (0, 0, width, height, 1);
}

void ZORVANestedComboBoxLNF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                bool, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                const juce::String& text, const juce::String&, const juce::Drawable*,
                                                const juce::Colour*)
{
    if (isSeparator)
    {
        comboBoxDrawing::drawSeparator (g, area, juce::Colour (popupFrameArgb));
        return;
    }

    // A ticked row keeps its colour under the mouse. The transparent default means no background
    // is painted.
    const auto background = isTicked ? tickedItemColour : isHighlighted ? highlightedItemColour : juce::Colour();
    if (background.getAlpha() > 0)
    {
        g.setColour (background);
        g.fillRect (area);
    }

    const auto shownText = ZORVAComboBoxLNF::getItemDisplayText (text);

    // The test uses the stored text, not shownText, because the shown one may be translated.
    // Submenu rows and the "None" row are top-level entries: bold, at full size and indented by
    // 12, against 24 and a height of 14 for the others.
    if (hasSubMenu || text.equalsIgnoreCase ("NONE"))
    {
        auto font = getPopupRowFont();
        // Adding the flag to the existing ones keeps any other style the font already has.
        g.setFont (font.withStyle (font.getStyleFlags() | juce::Font::bold));
        g.setColour (juce::Colours::white);
        g.drawFittedText (shownText, area.reduced (12, 0), juce::Justification::centredLeft, 1);
    }
    else
    {
        g.setFont (getPopupRowFont().withHeight (14.0f));
        g.setColour (isTicked ? juce::Colours::white : juce::Colours::white.darker (0.1f));
        g.drawFittedText (shownText, area.reduced (24, 0), juce::Justification::centredLeft, 1);
    }

    // A brand row is never ticked.
    if (isTicked && ! hasSubMenu)
        drawTick (g, area);
}

void ZORVANestedComboBoxLNF::drawTick (juce::Graphics& g, juce::Rectangle<int> area)
{
    // The rectangle is a copy, so cutting the strip off leaves the caller's row intact. In a row
    // 200 by 30 at the origin the strip starts at x 176, just where the text area of a plain row
    // ends, and its centre is (188, 15).
    const auto centre = area.removeFromRight (24).reduced (6).getCentre().toFloat();
    const auto cx = centre.x, cy = centre.y;

    g.setColour (juce::Colours::black);
    // The disc is painted before the tick so that the white stroke stands on black, whatever the
    // row's colour.
    g.fillEllipse (cx - 7.0f, cy - 7.0f, 14.0f, 14.0f);

    juce::Path tick;
    // With the centre at (188, 15) the stroke goes from (184, 15) down to (187, 18) and up to
    // (192, 12), inside the disc of radius 7.
    tick.startNewSubPath (cx - 4.0f, cy);
    tick.lineTo (cx - 1.0f, cy + 3.0f);
    tick.lineTo (cx + 4.0f, cy - 3.0f);
    g.setColour (juce::Colours::white);
    g.strokePath (tick, juce::PathStrokeType (2.0f));
}

void ZORVANestedComboBoxLNF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    comboBoxDrawing::drawLabel (*this, g, label);
}
} // namespace tessary
