/*
 * Checks the fonts, widths, colours and item texts that the combo box, text editor, alert, release
 * notes and tray styles hand to JUCE. Cases either ask a style for a value or draw into an image
 * through renderArea and sample single pixels, so they depend on exact coordinates. Styles come
 * from getInstance with an app state, whose language can differ from the translation installed by
 * installTranslation; both affect the results. The installed translation outlives a single call,
 * so the fixture puts English back around every case.
 */
#include "localisation/Localisation.h"
#include "ui/lookandfeel/ZORVAAlertWindowLNF.h"
#include "ui/lookandfeel/ZORVAComboBoxLNF.h"
#include "ui/lookandfeel/ZORVANestedComboBoxLNF.h"
#include "ui/lookandfeel/ZORVAReleaseNotesLNF.h"
#include "ui/lookandfeel/ZORVATextEditorLNF.h"
#include "ui/lookandfeel/ZORVATrayComponentLNF.h"

#include "StyleTestSupport.h"

using namespace tessary;
using namespace tessary::test;

namespace
{
class ComboAndEditorStyles : public UiTest
{
protected:
    // Each case starts in English, whichever test ran before it.
    void SetUp() override { installTranslation (LanguageId::english); }
    // Without this, a case that ends in Japanese, as ItemDisplayTexts does, would leave that
    // language behind for tests outside this fixture.
    void TearDown() override { installTranslation (LanguageId::english); }
};
} // namespace

TEST_F (ComboAndEditorStyles, ItemDisplayTexts)
{
    // The item is raw UTF-8 bytes, decoded at the call below, while the expected text is a
    // juce::String so that accented capitals can be built from UTF-8 as well.
    struct Case { int language; const char* item; juce::String shown; };
    // The last row needs upper-casing beyond ASCII: the bytes c3 b1 (ñ) have to become c3 91 (Ñ).
    const Case cases[] = {
        { LanguageId::english, "Bass Boost", "BASS BOOST" },
        { LanguageId::english, "bass boost", "BASS BOOST" },
        { LanguageId::english, "None", "NONE" },
        { LanguageId::english, "Sennheiser HD 600", "SENNHEISER HD 600" },
        { LanguageId::english, "Espa\xc3\xb1ol", juce::String (juce::CharPointer_UTF8 ("ESPA\xc3\x91OL")) },
    };

    for (const auto& c : cases)
    {
        installTranslation (c.language);
        EXPECT_EQ (ZORVAComboBoxLNF::getItemDisplayText (juce::CharPointer_UTF8 (c.item)), c.shown) << c.item;
    }

    // In Japanese the preset name is the translation, which upper-casing leaves alone.
    installTranslation (LanguageId::japanese);
    const auto japanese = getLocalisedText ("preset_eq_bass");
    // Guards the two checks below: if the translation were missing and came back as the English
    // name, they would prove nothing about the lookup.
    EXPECT_NE (japanese, "Bass Boost");
    EXPECT_EQ (ZORVAComboBoxLNF::getItemDisplayText ("Bass Boost"), toUpperCaseWithAccents (japanese));
    // The all-capitals spelling must find the same translation, so the lookup of preset names
    // ignores case.
    EXPECT_EQ (ZORVAComboBoxLNF::getItemDisplayText ("BASS BOOST"), toUpperCaseWithAccents (japanese));
}

TEST_F (ComboAndEditorStyles, PopupWidthAndMinimumWidth)
{
    const auto appState = makeAppState();
    auto& style = ZORVAComboBoxLNF::getInstance (appState);
    juce::ComboBox box;
    box.setLookAndFeel (&style);
    box.setBounds (0, 0, 150, 30);
    // With no items only the fixed padding of 30 is left.
    EXPECT_EQ (style.getPopupWidth (box), 30) << "empty";

    box.addItem ("Voice Mode", 1);
    box.addItem ("x", 2);
    const auto font = makeSkinBoldFont (16.0f, 0.1f, LanguageId::english);
    // Measured in capitals because the popup shows the text from getItemDisplayText, not the text
    // given to addItem. "Voice Mode" is the widest item, so "x" must not affect the result.
    const auto widest = font.getStringWidth ("VOICE MODE");
    EXPECT_EQ (style.getPopupWidth (box), widest + 30);

    juce::Label label;
    label.setSize (100, 28);
    const auto options = style.getOptionsForComboBoxPopupMenu (box, label);
    // The popup is at least as wide as the box (150) and grows when the widest text plus 5 exceeds
    // that.
    EXPECT_EQ (options.getMinimumWidth(), juce::jmax (150, widest + 5));
    // The row height is taken from the label, 28 here, and not from the box's height of 30.
    EXPECT_EQ (options.getStandardItemHeight(), 28);
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
    EXPECT_EQ (options.getTargetComponent(), &box);
    // The target area keeps the box's left edge but is 20 narrower, 130 for this box of 150.
    EXPECT_EQ (options.getTargetScreenArea().getWidth(), box.getScreenBounds().getWidth() - 20);
    EXPECT_EQ (options.getTargetScreenArea().getX(), box.getScreenBounds().getX());
    // Detaches the style while the box still exists, so that no component is left pointing at it.
    box.setLookAndFeel (nullptr);
}

TEST_F (ComboAndEditorStyles, LanguageSelectorDrawsTheJapaneseNameInTheJapaneseFace)
{
    const auto appState = makeAppState (LanguageId::english);
    auto& style = ZORVALanguageComboBoxLNF::getInstance (appState);
    const auto japaneseName = getLocalisedText ("language_selections_txt_jp");

    // The face is chosen per item text: even with English as the language, the Japanese name gets
    // the Japanese face at 14, while other names stay in Lato at 12.
    EXPECT_TRUE (fontIs (style.getItemFont (japaneseName), mplus1Bold, 14, 0.1f));
    EXPECT_TRUE (fontIs (style.getItemFont ("Deutsch"), latoBold, 12, 0.1f));

    juce::ComboBox box;
    box.addItem ("English", 1);
    box.addItem (japaneseName, 2);
    box.setSelectedId (2, juce::dontSendNotification);
    // The closed box follows its selected item, so changing the selection alone changes the font.
    EXPECT_TRUE (fontIs (style.getComboBoxFont (box), mplus1Bold, 14, 0.1f));
    box.setSelectedId (1, juce::dontSendNotification);
    EXPECT_TRUE (fontIs (style.getComboBoxFont (box), latoBold, 12, 0.1f));
    // Id 0 means nothing is selected; the empty text falls back to the Latin face.
    box.setSelectedId (0, juce::dontSendNotification);
    EXPECT_TRUE (fontIs (style.getComboBoxFont (box), latoBold, 12, 0.1f));

    // The ordinary combo style looks at the app state's language instead: this box has no
    // selection, yet gets the Japanese face.
    EXPECT_TRUE (fontIs (ZORVAComboBoxLNF::getInstance (makeAppState (LanguageId::japanese)).getComboBoxFont (box),
                         mplus1Bold, 18, 0.1f));
}

TEST_F (ComboAndEditorStyles, BoxFillPerState)
{
    const auto appState = makeAppState();
    juce::ComboBox box;
    box.setBounds (0, 0, 120, 30);

    // Both styles must give the same fill, black at alpha 0x66 (40 %), whether the box is enabled
    // or not.
    for (const auto enabled : { true, false })
    {
        box.setEnabled (enabled);
        for (auto* style : std::initializer_list<juce::LookAndFeel*> { &ZORVAComboBoxLNF::getInstance (appState),
                                                                        &ZORVANestedComboBoxLNF::getInstance (appState) })
        {
            const auto image = renderArea (120, 30, [&] (juce::Graphics& g) { style->drawComboBox (g, 120, 30, false, 0, 0, 0, 0, box); });
            EXPECT_TRUE (coloursMatch (pixelAt (image, 30.0f, 15.0f), 0x66000000)) << "not hovered, enabled " << enabled;
        }
    }
}

TEST_F (ComboAndEditorStyles, ComboPopupRows)
{
    auto& style = ZORVAComboBoxLNF::getInstance (makeAppState());
    // The parameters are in a different order from drawPopupMenuItem, which takes separator,
    // active, highlighted, ticked and then submenu. Rows here are active and have no submenu.
    const auto draw = [&] (bool ticked, bool highlighted, bool separator)
    {
        return renderArea (200, 30, [&] (juce::Graphics& g)
                           { style.drawPopupMenuItem (g, { 0, 0, 200, 30 }, separator, true, highlighted, ticked, false,
                                                      "Voice Mode", {}, nullptr, nullptr); });
    };

    // Ticked wins over highlighted: with both set the blue is opaque, while a row that is only
    // highlighted has the same blue at alpha 0x66. The point (2, 2) is near the corner, clear of
    // the text.
    EXPECT_TRUE (coloursMatch (pixelAt (draw (true, true, false), 2, 2), 0xff0270ff)) << "ticked";
    EXPECT_TRUE (coloursMatch (pixelAt (draw (false, true, false), 2, 2), 0x660270ff)) << "highlighted";
    EXPECT_TRUE (coloursMatch (pixelAt (draw (false, false, false), 2, 2), 0x00000000)) << "plain";
    // A plain row has a transparent ground, so its most opaque pixel belongs to the text.
    EXPECT_TRUE (coloursMatch (mostOpaquePixel (draw (false, false, false)), 0xffe7e7e7)) << "text";

    const auto separator = draw (false, false, true);
    EXPECT_TRUE (coloursMatch (pixelAt (separator, 100, 14.5f), 0x4cffffff));
    EXPECT_TRUE (coloursMatch (pixelAt (separator, 2, 14.5f), 0x00000000)) << "5 in from the ends";

    const auto background = renderArea (100, 50, [&] (juce::Graphics& g) { style.drawPopupMenuBackground (g, 100, 50); });
    EXPECT_TRUE (coloursMatch (pixelAt (background, 50, 25), 0xff000000));
}

TEST_F (ComboAndEditorStyles, NestedPopupRowsAndTick)
{
    auto& style = ZORVANestedComboBoxLNF::getInstance (makeAppState());
    const juce::Rectangle<int> area (0, 0, 300, 32);
    // Rows are drawn inactive and not highlighted, so the colours below depend only on the tick,
    // the submenu flag and the text.
    const auto draw = [&] (bool ticked, bool parent, const juce::String& text)
    {
        return renderArea (300, 32, [&] (juce::Graphics& g)
                           { style.drawPopupMenuItem (g, area, false, false, false, ticked, parent, text, {}, nullptr, nullptr); });
    };

    // The tick sits in the rightmost 24 pixels shrunk by 6: centre (288, 16), a black disc of 14.
    const auto selectedModel = draw (true, false, "HD 600");
    // The disc spans y 9 to 23, so y 11 is inside it but above the strokes of the tick.
    EXPECT_TRUE (coloursMatch (pixelAt (selectedModel, 288, 11), 0xff000000)) << "disc";
    EXPECT_TRUE (coloursMatch (pixelAt (selectedModel, 287.2f, 19.0f), 0xffffffff)) << "tick";
    EXPECT_TRUE (coloursMatch (pixelAt (selectedModel, 5, 5), 0xff0270ff)) << "ticked ground";

    const auto otherModel = draw (false, false, "HD 650");
    EXPECT_TRUE (coloursMatch (mostOpaquePixel (otherModel), 0xffe7e7e7));
    EXPECT_TRUE (coloursMatch (pixelAt (otherModel, 288, 11), 0x00000000)) << "no tick";

    const auto brand = draw (false, true, "Sennheiser");
    // Rows that open a submenu have pure white text, unlike the slightly grey 0xffe7e7e7 of the
    // models.
    EXPECT_TRUE (coloursMatch (mostOpaquePixel (brand), 0xffffffff));
    EXPECT_TRUE (coloursMatch (pixelAt (brand, 288, 11), 0x00000000)) << "a brand never shows a tick";

    const auto background = renderArea (300, 96, [&] (juce::Graphics& g) { style.drawPopupMenuBackground (g, 300, 96); });
    EXPECT_TRUE (coloursMatch (pixelAt (background, 150, 50), 0xff1a1a1a));
    // The column at x 0 belongs to the border, which is lighter than the 0xff1a1a1a ground.
    EXPECT_TRUE (coloursMatch (pixelAt (background, 0, 50), 0xff404040));

    // Called directly because the draw lambda above fixes the separator flag to false. The line
    // has the border's colour.
    const auto separator = renderArea (300, 32, [&] (juce::Graphics& g)
                                       { style.drawPopupMenuItem (g, area, true, false, false, false, false, {}, {}, nullptr, nullptr); });
    EXPECT_TRUE (coloursMatch (mostOpaquePixel (separator), 0xff404040));
}

TEST_F (ComboAndEditorStyles, TextEditorScrollbarTrackOverThumb)
{
    auto& style = ZORVATextEditorLNF::getInstance (makeAppState());
    juce::ScrollBar bar (true);
    // The thumb starts at 20 and is 30 long, so it covers y 20 to 50: y 35 hits it and y 80 hits
    // only the track. At x 2 nothing is drawn, as the bar fills just part of the 10 pixels.
    const auto image = renderArea (10, 100, [&] (juce::Graphics& g)
                                   { style.drawScrollbar (g, bar, 0, 0, 10, 100, true, 20, 30, false, false); });
    EXPECT_TRUE (coloursMatch (pixelAt (image, 7, 35), 0xffffffff)) << "thumb";
    EXPECT_TRUE (coloursMatch (pixelAt (image, 7, 80), 0x4cffffff)) << "track";
    EXPECT_TRUE (coloursMatch (pixelAt (image, 2, 35), 0x00000000));
}

TEST_F (ComboAndEditorStyles, MenuFontsOfTheOtherStyles)
{
    // French is a Latin-script language other than the default, so the Lato faces are expected
    // throughout.
    const auto appState = makeAppState (LanguageId::french);
    EXPECT_TRUE (fontIs (ZORVAReleaseNotesLNF::getInstance (appState).getPopupMenuFont(), latoRegular, 13, 0.02f));
    EXPECT_TRUE (fontIs (ZORVATrayComponentLNF::getInstance (appState).getPopupMenuFont(), latoRegular, 14, 0.0f));

    auto& alert = ZORVAAlertWindowLNF::getInstance (appState);
    EXPECT_EQ (alert.getAlertWindowButtonHeight(), 38);
    EXPECT_TRUE (fontIs (alert.getAlertWindowTitleFont(), latoRegular, 18, 0.0f));
    EXPECT_TRUE (fontIs (alert.getAlertWindowMessageFont(), latoRegular, 14, 0.0f));
    EXPECT_TRUE (fontIs (alert.getAlertWindowFont(), latoRegular, 14, 0.0f));
    juce::TextButton button;
    EXPECT_TRUE (fontIs (alert.getTextButtonFont (button, 30), latoBold, 14, 0.0f));
}
