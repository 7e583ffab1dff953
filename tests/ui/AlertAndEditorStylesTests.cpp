/*
 * Checks the text editor and alert window styles by drawing them into images and comparing sampled
 * pixels, areas and fonts with fixed values. Tests fetch a style through getInstance, put a
 * control into a state such as disabled or read-only, and call the style's drawing method directly
 * instead of painting the whole control. The focus test also needs a click in an EventWindow,
 * because the focused outline depends on the editor holding keyboard focus.
 */
#include "ui/lookandfeel/ZORVAAlertWindowLNF.h"
#include "ui/lookandfeel/ZORVATextEditorLNF.h"

#include "GuiTestSupport.h"
#include "PeerEvents.h"
#include "StyleTestSupport.h"

using namespace tessary;
using namespace tessary::test;

// Alert windows talk to the display as they are made, so these tests run where there is one.
namespace
{
class AlertAndEditorStyles : public GuiTest
{
};
} // namespace

TEST_F (AlertAndEditorStyles, TextEditorOutline)
{
    auto& style = ZORVATextEditorLNF::getInstance (makeAppState());
    // Gives the editor two different outline colours, then samples the middle of the left edge:
    // the pixel shows which of them was drawn, or neither.
    const auto outlineOf = [&] (juce::TextEditor& editor)
    {
        editor.setSize (100, 30);
        editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff8b7245));
        editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff00ff00));
        return pixelAt (renderArea (100, 30, [&] (juce::Graphics& g) { style.drawTextEditorOutline (g, 100, 30, editor); }), 0.5f, 15);
    };

    juce::TextEditor plain;
    EXPECT_TRUE (coloursMatch (outlineOf (plain), 0xff8b7245));

    juce::TextEditor disabled;
    disabled.setEnabled (false);
    EXPECT_TRUE (coloursMatch (outlineOf (disabled), 0x00000000));

    juce::AlertWindow alert ("t", "m", juce::MessageBoxIconType::NoIcon);
    alert.addTextEditor ("name", "x");
    EXPECT_TRUE (coloursMatch (outlineOf (*alert.getTextEditor ("name")), 0x00000000));

    EXPECT_EQ (style.findColour (juce::PopupMenu::textColourId), juce::Colours::white);
    EXPECT_TRUE (fontIs (style.getPopupMenuFont(), latoRegular, 22, 0.0f));
}

TEST_F (AlertAndEditorStyles, AlertWindowTextAreaAndButtons)
{
    auto& style = ZORVAAlertWindowLNF::getInstance (makeAppState());
    // One pixel is kept free at each side (300 - 2 = 298) and 30 above and below (200 - 60 = 140).
    EXPECT_EQ (style.getAlertTextArea ({ 0, 0, 300, 200 }), juce::Rectangle<int> (1, 30, 298, 140));

    juce::TextButton button ("b");
    button.setButtonText ("OK");
    button.setSize (80, 30);
    const auto drawText = [&]
    {
        return mostOpaquePixel (render (button, [&] (juce::Graphics& g) { style.drawButtonText (g, button, false, false); }));
    };
    EXPECT_TRUE (coloursMatch (drawText(), 0xffffffff));
    button.setEnabled (false);
    // A disabled caption stays white but drops to alpha 0x3f, 63 of 255, about a quarter.
    EXPECT_TRUE (coloursMatch (drawText(), 0x3fffffff));

    juce::AlertWindow alert ("Title", "Message", juce::MessageBoxIconType::NoIcon);
    alert.setSize (300, 200);
    // The layout stays empty, so no message text from it can cover the sampled centre.
    juce::TextLayout layout;
    const auto image = render (alert, [&] (juce::Graphics& g) { style.drawAlertBox (g, alert, {}, layout); });
    EXPECT_TRUE (coloursMatch (pixelAt (image, 150, 100), 0xff5c4301));
    EXPECT_TRUE (coloursMatch (pixelAt (image, 1.1f, 100), 0xff000000)) << "the frame, inside the clip";
    EXPECT_TRUE (coloursMatch (pixelAt (image, 0.5f, 100), 0xff5c4301)) << "the clip keeps the outermost pixel amber";
}

TEST_F (AlertAndEditorStyles, FocusedOutlineOnlyForEditableEditors)
{
    auto& style = ZORVATextEditorLNF::getInstance (makeAppState());
    EventWindow window;

    for (const auto readOnly : { false, true })
    {
        juce::TextEditor editor;
        editor.setLookAndFeel (&style);
        editor.setReadOnly (readOnly);
        editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff8b7245));
        editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff00ff00));
        window.addAndMakeVisible (editor);
        editor.setBounds (50, 50, 100, 30);
        // The centre of the editor's bounds: 50 + 100 / 2 and 50 + 30 / 2. The click must come
        // after the editor is visible and placed, or it would miss it.
        window.click ({ 100, 65 });
        ASSERT_TRUE (editor.hasKeyboardFocus (true)) << readOnly;

        const auto image = renderArea (100, 30, [&] (juce::Graphics& g) { style.drawTextEditorOutline (g, 100, 30, editor); });
        EXPECT_TRUE (coloursMatch (pixelAt (image, 0.5f, 15), readOnly ? 0xff8b7245 : 0xff00ff00)) << readOnly;
        editor.setLookAndFeel (nullptr);
    }
}

TEST_F (AlertAndEditorStyles, LongTooltipsWrapWithinFourHundredPixelsCentred)
{
    auto& style = ZORVAAlertWindowLNF::getInstance (makeAppState());
    const juce::String text = "A tooltip long enough to need more than one line when no line may be wider than four "
                              "hundred pixels, so that it is broken into lines of balanced length";
    juce::Image image (juce::Image::ARGB, 700, 80, true);
    {
        juce::Graphics g (image);
        style.drawTooltip (g, text, 700, 80);
    }

    // Text pixels (white) only in the middle 400 columns; the ground is the framework's tooltip colour.
    int left = 700, right = 0, rowsWithText = 0;
    // With no text at all, left stays 700 and right 0, which passes both limits and even the
    // centring check ((700 + 0) / 2 = 350); the row count is what fails then.
    for (int y = 0; y < 80; ++y)
    {
        bool any = false;
        for (int x = 0; x < 700; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                any = true;
            }
        rowsWithText += any ? 1 : 0;
    }
    // Four hundred centred columns of 700 start at (700 - 400) / 2 = 150 and end at 550.
    EXPECT_GE (left, 150);
    EXPECT_LE (right, 550);
    EXPECT_GT (rowsWithText, 20) << "more than one line";
    EXPECT_NEAR ((left + right) / 2, 350, 15) << "centred";
    EXPECT_TRUE (coloursMatch (image.getPixelAt (5, 5), 0xff181f22));
}
