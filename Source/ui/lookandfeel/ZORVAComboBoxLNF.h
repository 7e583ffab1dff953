#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** The ordinary selectors of the account and profile screens: a dark translucent box with a thin white
    outline and a small white triangle, and a black list in which the selected item is a solid blue row and
    the row under the mouse a translucent blue one. Item texts are shown upper-cased, the preset-EQ names and
    "None" translated; the items themselves keep their texts. Fonts follow "UILanguage" at every request.
    The style registry keeps the one instance. Message thread. */
class ZORVAComboBoxLNF : public juce::LookAndFeel_V4
{
public:
    static ZORVAComboBoxLNF& getInstance (const juce::ValueTree& appState);
    ~ZORVAComboBoxLNF() override;

    /** The text shown for an item: "None", "Bass Boost", "Voice Mode" and "Bright Mode" (any case) in the
        current translation, everything upper-cased with the accented capitals. */
    static juce::String getItemDisplayText (const juce::String& itemText);

    /** The widest shown item text in the box's font + 30 (30 for an empty box). */
    int getPopupWidth (juce::ComboBox& box);

    /** The least width at which the box, `height` high, shows each of its items whole: the widest shown item
        text in that item's font, plus the box's text indents, its label's borders and the triangle's room. */
    int getBoxWidthToFitItems (juce::ComboBox& box, int height);

    /** The font one item is drawn with. */
    virtual juce::Font getItemFont (juce::String itemText);

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label) override;
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawLabel (juce::Graphics& g, juce::Label& label) override;

    const juce::Colour popupOutlineColour { 0x66000000 };
    const juce::Colour hoverFillColour { 0x99000000 };
    const juce::Colour tickedItemColour { 0xff0270ff };
    const juce::Colour highlightedItemColour { 0x660270ff };
    const juce::Colour popupBackgroundColour { 0xff000000 }; // also the box while its list is open
    const juce::Colour boxFillColour { 0x66000000 };

protected:
    explicit ZORVAComboBoxLNF (const juce::ValueTree& appState);

    juce::ValueTree appState;

private:
    friend class StyleRegistry;
    juce::Path arrowPath; // empty between paints

    int getWidestItemWidth (juce::ComboBox& box);
};

/** The interface-language selector: ZORVAComboBoxLNF in Lato Bold 12, except the Japanese language name,
    which is drawn in the Japanese face (2 pixels taller) whatever the interface language; the box shows the
    selected name in its own font. */
class ZORVALanguageComboBoxLNF : public ZORVAComboBoxLNF
{
public:
    static ZORVALanguageComboBoxLNF& getInstance (const juce::ValueTree& appState);

    juce::Font getItemFont (juce::String itemText) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;

private:
    friend class StyleRegistry;
    using ZORVAComboBoxLNF::ZORVAComboBoxLNF;
};
} // namespace tessary
