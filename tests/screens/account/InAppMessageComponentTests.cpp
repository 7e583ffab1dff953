/*
 * Checks how the in-app message panel lays out its texts and buttons, passes on fonts, colours and
 * mouse clicks, and paints its background. A fixture builds a fresh panel for each test, so
 * nothing set in one test reaches the next. Layout tests load sample texts and then compare child
 * bounds with one another, since text heights depend on the font in use. Painting tests render the
 * panel into an image and read single pixels, so no window is needed.
 */
#include "screens/account/InAppMessageComponent.h"

#include <gtest/gtest.h>

namespace tessary
{
namespace
{
class InAppPanel : public ::testing::Test
{
protected:
    // Declared before the panel so that JUCE is initialised before the component is built and shut
    // down after it is destroyed. Swapping the two members would break both ends.
    juce::ScopedJuceInitialiser_GUI framework;
    InAppMessageComponent panel { "inAppMessageComponent" };

    // Sizes the panel last, so the layout that the resize triggers on a new panel sees the final
    // fonts and texts. The width of 188 leaves 180 for the items after 4 on each side. Passing an
    // empty string gives the case without a bottom text.
    void fill (const juce::String& bottom)
    {
        panel.setMessageFont (juce::Font (12.0f), juce::Colours::white);
        panel.setPromoCodeFont (juce::Font (11.0f, juce::Font::bold), juce::Colours::yellow);
        panel.setTopText ("Get the new headset pack today");
        panel.setPromoCodeText ("SAVE20");
        panel.setBottomText (bottom);
        panel.setSize (188, 200);
    }

    // Renders the panel anew on each call, so the pixel reflects the state at that moment. The
    // grabbed area starts at 0, 0, which makes x and y panel coordinates.
    juce::Colour pixelAt (int x, int y)
    {
        return panel.createComponentSnapshot (panel.getLocalBounds(), false).getPixelAt (x, y);
    }
};

TEST_F (InAppPanel, ItemsAreTheWidthLessTheInsetAndButtonsHalfOfThat)
{
    fill ("until Sunday");
    EXPECT_EQ (panel.messageEditorTop.getBounds(), juce::Rectangle<int> (4, 5, 180, panel.messageEditorTop.getTextHeight()));
    EXPECT_EQ (panel.promoCodeEditor.getWidth(), 180);
    EXPECT_EQ (panel.messageEditorBottom.getWidth(), 180);
    // The width is half of 180, and centring it gives x = (188 - 90) / 2 = 49. The y is zeroed
    // here because it depends on the text heights; the gaps further down check it.
    EXPECT_EQ (panel.ctaButton.getBounds().withY (0), juce::Rectangle<int> (49, 0, 90, 20));
    EXPECT_EQ (panel.dismissButton.getBounds().withY (0), juce::Rectangle<int> (49, 0, 90, 20));

    const auto promoBottom = panel.promoCodeEditor.getBottom();
    EXPECT_EQ (panel.promoCodeEditor.getY(), panel.messageEditorTop.getBottom());
    EXPECT_EQ (panel.messageEditorBottom.getY(), promoBottom + 1);
    EXPECT_EQ (panel.ctaButton.getY(), panel.messageEditorBottom.getBottom() + 5);
    EXPECT_EQ (panel.dismissButton.getY(), panel.ctaButton.getBottom() + 5);
}

TEST_F (InAppPanel, WithoutBottomTextTheCallToActionFollowsThePromoCode)
{
    fill ({});
    // The gap of 1 after the promo code stays although the bottom text is empty, and the usual 5
    // above the button follows it. The empty editor itself adds nothing to the button's position,
    // unlike in the preferred height below.
    EXPECT_EQ (panel.ctaButton.getY(), panel.promoCodeEditor.getBottom() + 1 + 5);
    // The empty bottom editor still counts with the height it reports.
    const auto texts = panel.messageEditorTop.getTextHeight() + panel.promoCodeEditor.getTextHeight()
                       + panel.messageEditorBottom.getTextHeight();
    EXPECT_FLOAT_EQ (panel.getPreferredHeight(), (float) texts + 66.0f);
}

// Of the 66, the layout test accounts for 56: 5 above the first text, 1 under the promo code, and
// twice a gap of 5 with a button of 20. The remaining 10 are extra height.
TEST_F (InAppPanel, PreferredHeightIsTheTextsAndSixtySix)
{
    fill ("until Sunday");
    const auto texts = panel.messageEditorTop.getTextHeight() + panel.promoCodeEditor.getTextHeight()
                       + panel.messageEditorBottom.getTextHeight();
    // Guards the sum itself: if the editors reported no height, the next check would compare
    // little more than the constant.
    EXPECT_GT (texts, 30);
    EXPECT_FLOAT_EQ (panel.getPreferredHeight(), (float) texts + 66.0f);
}

// The top text is set before its font and the promo code after its font, so both orders are
// covered. A font change must restyle text already present, and a new text must keep the font
// chosen earlier.
TEST_F (InAppPanel, TextsTakeTheFontAndColourWhicheverComesFirst)
{
    panel.setTopText ("first the text");
    panel.setMessageFont (juce::Font (20.0f), juce::Colours::red);
    panel.setPromoCodeFont (juce::Font (9.0f), juce::Colours::green);
    panel.setPromoCodeText ("CODE");

    EXPECT_EQ (panel.messageEditorTop.getFont().getHeight(), 20.0f);
    EXPECT_EQ (panel.messageEditorTop.findColour (juce::TextEditor::textColourId), juce::Colours::red);
    EXPECT_EQ (panel.promoCodeEditor.getFont().getHeight(), 9.0f);
    EXPECT_EQ (panel.promoCodeEditor.getText(), "CODE");
    EXPECT_EQ (panel.messageEditorTop.getText(), "first the text");
}

TEST_F (InAppPanel, ButtonsShowTheirNamesUntilGivenTexts)
{
    EXPECT_EQ (panel.ctaButton.getButtonText(), "ctaButton");
    EXPECT_EQ (panel.dismissButton.getButtonText(), "dismissButton");
    panel.setCtaText ("Shop");
    panel.setDismissText ("Later");
    EXPECT_EQ (panel.ctaButton.getButtonText(), "Shop");
    EXPECT_EQ (panel.dismissButton.getButtonText(), "Later");
}

TEST_F (InAppPanel, TextsLetClicksThroughButThePromoCodeTakesThem)
{
    // JUCE hands back two flags, one for the component and one for its children. Either one would
    // stop a click from reaching the panel behind, so both must be off for a text to count as
    // letting clicks through.
    const auto takesClicks = [] (const juce::Component& c)
    {
        bool self = false, children = false;
        c.getInterceptsMouseClicks (self, children);
        return self || children;
    };
    EXPECT_FALSE (takesClicks (panel.messageEditorTop));
    EXPECT_FALSE (takesClicks (panel.messageEditorBottom));
    EXPECT_TRUE (takesClicks (panel.promoCodeEditor));
    EXPECT_TRUE (panel.messageEditorTop.isReadOnly());
    EXPECT_TRUE (panel.promoCodeEditor.isReadOnly());
}

TEST_F (InAppPanel, TextsSitOnThePlateWithoutBoxes)
{
    fill ("until Sunday");
    panel.fillColour = juce::Colour (0xff0000ff);
    panel.repaint();
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), false);
    // Reference colour from a spot no child covers: x = 2 lies left of the items, which start at
    // 4, and two pixels above the button falls in the gap of 5 under the bottom text. The corners
    // below are moved by -1 because a rectangle's right and bottom lie one past its last pixel.
    const auto plate = image.getPixelAt (2, panel.ctaButton.getY() - 2);

    // Each editor's corners and edges, where a box would draw its fill and outline, show the plate.
    for (auto* editor : { &panel.messageEditorTop, static_cast<juce::TextEditor*> (&panel.promoCodeEditor),
                          &panel.messageEditorBottom })
        for (const auto corner : { editor->getBounds().getTopLeft(), editor->getBounds().getBottomLeft().translated (0, -1),
                                   editor->getBounds().getTopRight().translated (-1, 0),
                                   editor->getBounds().getBottomRight().translated (-1, -1) })
            EXPECT_EQ (image.getPixelAt (corner.x, corner.y), plate) << editor->getName() << " at " << corner.toString();
}

TEST_F (InAppPanel, EachTextIsAsHighAsItsLinesNeed)
{
    // A text of three lines in a narrow panel: its editor shows the whole text, none of it scrolled away.
    panel.setMessageFont (juce::Font (12.0f), juce::Colours::white);
    panel.setTopText ("Get the new headset pack today, only until Sunday, while stocks last");
    panel.setSize (120, 300);
    const auto& top = panel.messageEditorTop;
    EXPECT_EQ (top.getHeight(), top.getTextHeight());
    EXPECT_EQ (top.getBorder().getTopAndBottom(), 0) << "the text would lose as much to the border";
    // Three lines at font height 12 make 36, so the text must have wrapped for this to hold.
    EXPECT_GT (top.getTextHeight(), 3 * 12);
}

// The children are hidden so that the sampled pixels show the panel's own painting. The middle of
// 188 by 120 is 94, 60, well away from the outline.
TEST_F (InAppPanel, PlateIsTheFillAtAlphaPoint8InsideTheOutline)
{
    panel.setSize (188, 120);
    panel.ctaButton.setVisible (false);
    panel.dismissButton.setVisible (false);
    panel.messageEditorTop.setVisible (false);
    panel.messageEditorBottom.setVisible (false);
    panel.promoCodeEditor.setVisible (false);

    struct Case
    {
        juce::Colour fill;
        juce::Colour expectedInside;
    };
    // Drawn over nothing, the plate keeps the alpha it was drawn with: 0.8 gives 0xcc, even for a transparent
    // fill, whose alpha is replaced rather than multiplied.
    const std::vector<Case> cases { { juce::Colour (0xff000000), juce::Colour (0xcc000000) },
                                    { juce::Colour (0x000000ff), juce::Colour (0xcc0000ff) } };
    for (const auto& c : cases)
    {
        panel.fillColour = c.fill;
        panel.repaint();
        const auto inside = pixelAt (94, 60);
        EXPECT_EQ (inside.getAlpha(), c.expectedInside.getAlpha());
        EXPECT_NEAR (inside.getBlue(), c.expectedInside.getBlue(), 3); // premultiplied storage rounds
    }

    // The last fill was pure blue, so a low blue value here shows that the outline, not the fill,
    // covers the top edge.
    const auto edge = pixelAt (94, 0);
    EXPECT_GT (edge.getRed(), 200);
    EXPECT_GT (edge.getGreen(), 120);
    EXPECT_LT (edge.getBlue(), 60);
}
} // namespace
} // namespace tessary
