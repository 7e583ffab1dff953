#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** The headphone-EQ selector, a NestedComboBox: the box as ZORVAComboBoxLNF draws it with a smaller
    triangle, and the rows of the box's own two-level list on a dark grey ground. Brand rows and the "NONE"
    row are drawn in bold, models indented and smaller; the selected model is white with a black disc and a
    white tick. The list draws the brands' open/closed triangles itself. The style registry keeps the one
    instance. Message thread. */
class ZORVANestedComboBoxLNF : public juce::LookAndFeel_V4
{
public:
    static ZORVANestedComboBoxLNF& getInstance (const juce::ValueTree& appState);
    ~ZORVANestedComboBoxLNF() override;

    /** The box's 8 × 5 triangle, its right corner 12 pixels from the right edge, vertically centred. */
    void drawComboArrow (juce::Graphics& g, int width, int height, juce::Colour strokeColour);

    /** Lato Bold 16, extra kerning 0.1 (the Japanese face with Japanese texts). */
    juce::Font getPopupRowFont();

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawLabel (juce::Graphics& g, juce::Label& label) override;

    const juce::Colour hoverFillColour { 0x99000000 };
    const juce::Colour tickedItemColour { 0xff0270ff };
    const juce::Colour highlightedItemColour { 0x660270ff };
    const juce::Colour boxFillColour { 0x66000000 };

    static constexpr juce::uint32 popupBackgroundArgb = 0xff1a1a1a;
    static constexpr juce::uint32 popupFrameArgb = 0xff404040;

private:
    friend class StyleRegistry;
    explicit ZORVANestedComboBoxLNF (const juce::ValueTree& appState);

    juce::ValueTree appState;

    static void drawTick (juce::Graphics& g, juce::Rectangle<int> area);
};
} // namespace tessary
