#include "ui/lookandfeel/ZORVAAlertWindowLNF.h"
#include "ui/lookandfeel/ZORVATextEditorLNF.h"

#include "GuiTestSupport.h"
#include "StyleTestSupport.h"

using namespace tessary;
using namespace tessary::test;

// Alert windows talk to the display as they are made, so these tests run where there is one.
namespace
{
class AlertAndEditorStyles : public GuiTest
{
};

juce::Image renderArea (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Component area;
    area.setSize (width, height);
    return render (area, draw);
}

juce::Colour pixelAt (const juce::Image& image, float x, float y)
{
    return image.getPixelAt ((int) (x * renderScale), (int) (y * renderScale));
}
} // namespace

TEST_F (AlertAndEditorStyles, TextEditorOutline)
{
    auto& style = ZORVATextEditorLNF::getInstance (makeAppState());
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
    EXPECT_TRUE (coloursMatch (drawText(), 0x3fffffff));

    juce::AlertWindow alert ("Title", "Message", juce::MessageBoxIconType::NoIcon);
    alert.setSize (300, 200);
    juce::TextLayout layout;
    const auto image = render (alert, [&] (juce::Graphics& g) { style.drawAlertBox (g, alert, {}, layout); });
    EXPECT_TRUE (coloursMatch (pixelAt (image, 150, 100), 0xff5c4301));
    EXPECT_TRUE (coloursMatch (pixelAt (image, 1.1f, 100), 0xff000000)) << "the frame, inside the clip";
    EXPECT_TRUE (coloursMatch (pixelAt (image, 0.5f, 100), 0xff5c4301)) << "the clip keeps the outermost pixel amber";
}
