/*
 * Draws combo boxes and their popup lists, turning item texts into their shown form only while
 * measuring or painting. Both width calculations and the row painting go through
 * getItemDisplayText, so sizes are taken from the words the user sees. Fonts are built on request
 * from the language in appState and are not cached. The language selector changes only the two
 * font methods and inherits the rest, which reaches its fonts through virtual calls.
 */
#include "ui/lookandfeel/ZORVAComboBoxLNF.h"

#include "localisation/Localisation.h"
#include "ui/layout/TextFit.h"
#include "ui/lookandfeel/ComboBoxDrawing.h"
#include "ui/skin/SkinColours.h"
#include "ui/skin/SkinFontFactory.h"
#include "ui/skin/StyleRegistry.h"

namespace tessary
{
ZORVAComboBoxLNF& ZORVAComboBoxLNF::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVAComboBoxLNF> (appState);
}

ZORVAComboBoxLNF::ZORVAComboBoxLNF (const juce::ValueTree& tree) : appState (tree)
{
}

ZORVAComboBoxLNF::~ZORVAComboBoxLNF() = default;

juce::String ZORVAComboBoxLNF::getItemDisplayText (const juce::String& itemText)
{
    struct Translated
    {
        const char* itemText;
        const char* key;
    };
    static constexpr Translated translated[] = {
        { "None", "eq_none" },
        { "Bass Boost", "preset_eq_bass" },
        { "Voice Mode", "preset_eq_voice" },
        { "Bright Mode", "preset_eq_bright" },
    };

    // The comparison ignores case, so "bass boost" finds "preset_eq_bass". The lookup works on the
    // stored item text, so renaming one of these items without changing the table leaves it
    // untranslated, merely upper-cased.
    for (const auto& entry : translated)
        if (itemText.equalsIgnoreCase (entry.itemText))
            return toUpperCaseWithAccents (getLocalisedText (entry.key));

    return toUpperCaseWithAccents (itemText);
}

juce::Font ZORVAComboBoxLNF::getItemFont (juce::String)
{
    return makeSkinBoldFont (16.0f, 0.1f, getUiLanguage (appState));
}

juce::Font ZORVAComboBoxLNF::getComboBoxFont (juce::ComboBox&)
{
    return makeSkinBoldFont (16.0f, 0.1f, getUiLanguage (appState));
}

// Works from the shown texts, so the result is out of date once the items or the interface
// language change, and the caller must ask again.
int ZORVAComboBoxLNF::getBoxWidthToFitItems (juce::ComboBox& box, int height)
{
    auto widest = 0;
    for (int i = 0; i < box.getNumItems(); ++i)
    {
        const auto text = box.getItemText (i);
        // The font is requested per item because an override may give one item a different face,
        // as the language selector does.
        widest = juce::jmax (widest, getDrawnTextWidth (getItemFont (text), getItemDisplayText (text)));
    }

    auto labelBorders = 0;
    // ComboBox holds its label as an ordinary child, so it is searched for among the children. If
    // there is none, the borders count as 0.
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            labelBorders = getLabelBorderSize (*label).getLeftAndRight();

    return widest + labelBorders + comboBoxDrawing::getTextIndents (height);
}

// Unlike getBoxWidthToFitItems, this measures all items in the one font of the box. An empty box
// gives 0.
int ZORVAComboBoxLNF::getWidestItemWidth (juce::ComboBox& box)
{
    const auto font = getComboBoxFont (box);
    auto widest = 0;

    for (int i = 0; i < box.getNumItems(); ++i)
        widest = juce::jmax (widest, font.getStringWidth (getItemDisplayText (box.getItemText (i))));

    return widest;
}

int ZORVAComboBoxLNF::getPopupWidth (juce::ComboBox& box)
{
    return getWidestItemWidth (box) + 30;
}

void ZORVAComboBoxLNF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                     juce::ComboBox& box)
{
    auto fill = boxFillColour;
    auto stroke = juce::Colours::white;

    // An open list takes precedence over hovering, and a disabled box keeps the resting colours.
    // The true argument counts the child components as part of the box; otherwise the hover look
    // would vanish when the mouse is over the label.
    if (box.isEnabled())
    {
        if (box.isPopupActive())
        {
            fill = popupBackgroundColour;
        }
        else if (box.isMouseOver (true))
        {
            fill = hoverFillColour;
            stroke = juce::Colours::white.darker (0.5f);
        }
    }

    comboBoxDrawing::drawBoxPlate (g, width, height, fill);

    // The triangle's size follows the height while its right edge stays 15 pixels from the box's
    // right side. For a box 120 by 40, s is 7.5, the top edge runs from x 97.5 to 105 at y 17.5,
    // and the tip is at (101.25, 22).
    const auto s = (float) height / 4.0f - 2.5f;
    const auto x1 = (float) box.getWidth() - s - 15.0f;
    const auto x2 = x1 + s;
    const auto y1 = 10.0f + s;
    arrowPath.addTriangle (x1, y1, x2, y1, (x1 + x2) / 2.0f, y1 + s - 3.0f);
    g.setColour (juce::Colours::white);
    g.fillPath (arrowPath);
    g.setColour (stroke);
    g.strokePath (arrowPath, juce::PathStrokeType (0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    // The path is a member shared by the boxes using this style; without this, the next paint
    // would also draw the old triangles.
    arrowPath.clear();
}

void ZORVAComboBoxLNF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    comboBoxDrawing::positionText (*this, box, label);
}

juce::PopupMenu::Options ZORVAComboBoxLNF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // Same left edge and top as the box, 20 pixels narrower.
    const auto screenArea = box.getScreenBounds().reduced (10, 0).translated (-10, 0);

    // The order matters: withTargetComponent also sets the target area to the box's own bounds, so
    // withTargetScreenArea has to come after it. The minimum width makes up for the narrowed area:
    // a 200-pixel box whose widest text is 180 gets a list of at least 200, and a widest text of
    // 230 gives 235.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withMinimumWidth (juce::jmax (getWidestItemWidth (box) + 5, box.getWidth()))
        .withMaximumNumColumns (1)
        .withStandardItemHeight (label.getHeight())
        .withTargetScreenArea (screenArea);
}

void ZORVAComboBoxLNF::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    const auto font = label.getLookAndFeel().getLabelFont (label);
    // The label's bounds are relative to the box, which is the coordinate space being painted, so
    // no offset is needed.
    const auto area = label.getBorderSize().subtractedFrom (label.getBounds());

    g.setColour (findColour (juce::ComboBox::textColourId).withAlpha (1.0f));
    g.setFont (font);
    // As many lines as fit are allowed, but at least one: an area 40 high with a font 16 high
    // allows two.
    g.drawFittedText (box.getTextWhenNothingSelected(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
}

void ZORVAComboBoxLNF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (popupBackgroundColour);
    g.setColour (popupOutlineColour);
    // Moving in by half a pixel keeps the 0.9-pixel line wholly inside the popup; on the edge
    // itself, half of it would be clipped.
    g.drawRoundedRectangle (juce::Rectangle<int> (0, 0, width, height).toFloat().reduced (0.5f), 0.0f, 0.9f);
}

void ZORVAComboBoxLNF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                          bool, bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                          const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    if (isSeparator)
    {
        comboBoxDrawing::drawSeparator (g, area, withSkinAlpha (findColour (juce::PopupMenu::textColourId), 0.3f));
        return;
    }

    // The ticked colour wins when a row is both ticked and highlighted. A default Colour is fully
    // transparent, so the alpha test below means that neither applies.
    const auto background = isTicked ? tickedItemColour : isHighlighted ? highlightedItemColour : juce::Colour();
    if (background.getAlpha() > 0)
    {
        g.setColour (background);
        g.fillRect (area);
    }

    auto font = getItemFont (text);
    // Limits the text to the row height divided by 1.3. A font 16 high is reduced in rows lower
    // than 20.8; a 20-pixel row gives about 15.4.
    if (font.getHeight() > (float) area.getHeight() / 1.3f)
        font.setHeight ((float) area.getHeight() / 1.3f);

    g.setFont (font);
    g.setColour (juce::Colours::white.darker (0.1f));
    // A minimum scale of 0 tells JUCE to use its default squeeze limit; it does not allow
    // unlimited squeezing.
    g.drawFittedText (getItemDisplayText (text), area.reduced (15, 8), juce::Justification::centredLeft, 1, 0.0f);
}

void ZORVAComboBoxLNF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    comboBoxDrawing::drawLabel (*this, g, label);
}

//==============================================================================
ZORVALanguageComboBoxLNF& ZORVALanguageComboBoxLNF::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVALanguageComboBoxLNF> (appState);
}

juce::Font ZORVALanguageComboBoxLNF::getItemFont (juce::String itemText)
{
    // Both sides are upper-cased, so a difference in case between the item and the translation
    // does not matter.
    const auto isJapaneseName = toUpperCaseWithAccents (itemText)
                                == toUpperCaseWithAccents (getLocalisedText ("language_selections_txt_jp"));
    // The last argument is where the base class passes the interface language. Fixed numbers here
    // keep a name's face the same whichever language is active.
    return makeSkinBoldFont (12.0f, 0.1f, isJapaneseName ? 2 : 1);
}

// Selected id 2 reads the item at index 1. With nothing selected the id is 0 and the index -1, for
// which ComboBox returns an empty text. The list's minimum width is measured in this font too, so
// it depends on the selection.
juce::Font ZORVALanguageComboBoxLNF::getComboBoxFont (juce::ComboBox& box)
{
    // The item ids of the language selector are their positions + 1.
    return getItemFont (box.getItemText (box.getSelectedId() - 1));
}
} // namespace tessary
