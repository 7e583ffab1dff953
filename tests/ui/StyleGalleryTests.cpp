// The style gallery: every button, link, label and font style drawn in each of the five languages, written as
// PNG files into the build folder (gallery/) for people to look at. The test checks that every cell draws
// something and that the files are written.

#include "localisation/Localisation.h"
#include "state/AppKeys.h"
#include "ui/lookandfeel/ZORVAButtonLNFs.h"
#include "ui/lookandfeel/ZORVACloseButtonLNFs.h"
#include "ui/lookandfeel/ZORVALinkButtonLNFs.h"
#include "ui/lookandfeel/ZORVALogoButtonLNF.h"
#include "ui/lookandfeel/ZORVAPrimaryButtonLNF.h"
#include "ui/lookandfeel/ZORVATextLNFs.h"
#include "ui/skin/SkinFontFactory.h"
#include "ui/skin/SkinImages.h"

#include "StyleTestSupport.h"

using namespace tessary;
using namespace tessary::test;

namespace
{
struct ButtonState
{
    const char* name;
    bool enabled, toggled, highlighted, down;
};

const ButtonState buttonStates[] = {
    { "normal", true, false, false, false },       { "mouse over", true, false, true, false },
    { "pressed", true, false, true, true },        { "toggled on", true, true, false, false },
    { "toggled, mouse over", true, true, true, false }, { "disabled", false, false, false, false },
};

struct Language
{
    int id;
    const char* code;
};

const Language languages[] = { { LanguageId::english, "en" }, { LanguageId::japanese, "ja" }, { LanguageId::spanish, "es" },
                               { LanguageId::german, "de" }, { LanguageId::french, "fr" } };

constexpr int sheetWidth = 1100;
constexpr int nameWidth = 190;
constexpr int cellWidth = 150;
constexpr int rowGap = 10;

/** One sheet of the gallery: rows of named cells over the settings background. */
class Sheet
{
public:
    explicit Sheet (int height) : image (juce::Image::RGB, sheetWidth, height, true), g (image)
    {
        if (auto* background = getSkinImages().settingsBackground.get())
            background->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    }

    void heading (const juce::String& text)
    {
        y += rowGap;
        g.setColour (juce::Colours::white);
        g.setFont (makeSkinBoldFont (16.0f, 0.0f, LanguageId::english));
        g.drawText (text, 10, y, sheetWidth - 20, 24, juce::Justification::centredLeft);
        y += 28;
    }

    /** A row: its name on the left, then the cells, each drawn by `drawCell` into a component of `cellSize`. */
    void row (const juce::String& name, juce::Point<int> cellSize, int cellCount,
              const std::function<void (int cell, juce::Graphics&)>& drawCell)
    {
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.setFont (makeSkinRegularFont (12.0f, 0.0f, LanguageId::english));
        g.drawText (name, 10, y, nameWidth - 10, cellSize.y, juce::Justification::centredLeft);

        for (int cell = 0; cell < cellCount; ++cell)
        {
            // Each cell is drawn on its own first, so that a style that draws nothing shows up.
            juce::Image cellImage (juce::Image::ARGB, cellSize.x, cellSize.y, true);
            {
                juce::Graphics cellGraphics (cellImage);
                drawCell (cell, cellGraphics);
            }

            if (isBlank (cellImage))
                blankCells.add (name + " #" + juce::String (cell));

            g.drawImageAt (cellImage, nameWidth + cell * cellWidth, y);
        }

        y += cellSize.y + rowGap;
    }

    /** Text in up to `lines` lines across the sheet. */
    void text (const juce::String& line, const juce::Font& font, int lines = 1)
    {
        const int height = lines * ((int) std::ceil (font.getHeight()) + 2);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawFittedText (line, 10, y, sheetWidth - 20, height, juce::Justification::centredLeft, lines, 1.0f);
        y += height + 6;
    }

    juce::Image image;
    juce::Graphics g;
    int y = 0;
    juce::StringArray blankCells;
};

class StyleGallery : public UiTest
{
protected:
    const juce::File folder { TESSARY_GALLERY_DIR };
    juce::ValueTree appState = makeAppState (LanguageId::english);

    void SetUp() override
    {
        folder.createDirectory();
        loadSkinImages();
    }

    void TearDown() override { installTranslation (LanguageId::english); }

    void setLanguage (int language)
    {
        appState.setProperty (AppStateKeys::UILanguage, language, nullptr);
        installTranslation (language);
    }

    /** Writes the sheet; every cell but `expectedBlank` must have drawn something. */
    void write (const Sheet& sheet, const juce::String& fileName, const juce::StringArray& expectedBlank = {})
    {
        EXPECT_EQ (sheet.blankCells.joinIntoString (", "), expectedBlank.joinIntoString (", ")) << fileName;

        const auto file = folder.getChildFile (fileName);
        file.deleteFile();
        {
            juce::FileOutputStream stream (file);
            ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet.image, stream));
        }

        const auto reloaded = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (reloaded.isValid()) << fileName;
        EXPECT_EQ (reloaded.getBounds(), sheet.image.getBounds()) << fileName;
    }

    static void drawButton (juce::LookAndFeel& style, juce::TextButton& button, const ButtonState& state, juce::Graphics& g)
    {
        button.setEnabled (state.enabled);
        button.setToggleState (state.toggled, juce::dontSendNotification);
        style.drawButtonBackground (g, button, juce::Colours::red, state.highlighted, state.down);
        style.drawButtonText (g, button, state.highlighted, state.down);
    }
};

struct NamedButtonStyle
{
    const char* name;
    std::function<juce::LookAndFeel&(const juce::ValueTree&)> getInstance;
    const char* textKey;
    juce::Point<int> size;
};
} // namespace

TEST_F (StyleGallery, ButtonsLinksAndLabelsInEveryLanguage)
{
    const NamedButtonStyle buttonStyles[] = {
        { "Primary", [] (auto& t) -> juce::LookAndFeel& { return ZORVAPrimaryButtonLNF::getInstance (t); }, "new_profile_txt", { 140, 36 } },
        { "Secondary", [] (auto& t) -> juce::LookAndFeel& { return ZORVASecondaryButtonLNF::getInstance (t); }, "refresh_txt", { 140, 30 } },
        { "Dialog", [] (auto& t) -> juce::LookAndFeel& { return ZORVADialogButtonLNF::getInstance (t); }, "confirmation_yes", { 140, 26 } },
        { "Tertiary", [] (auto& t) -> juce::LookAndFeel& { return ZORVATertiaryButtonLNF::getInstance (t); }, "manage_profiles_txt", { 140, 30 } },
        { "Alert", [] (auto& t) -> juce::LookAndFeel& { return ZORVAAlertButtonLNF::getInstance (t); }, "cancel_btn_txt", { 140, 30 } },
        { "In-app call to action", [] (auto& t) -> juce::LookAndFeel& { return ZORVAInAppMessageCtaButtonLNF::getInstance (t); }, "watch_btn_txt", { 140, 24 } },
        { "In-app dismiss", [] (auto& t) -> juce::LookAndFeel& { return ZORVAInAppMessageDismissButtonLNF::getInstance (t); }, "exit_warning_btn_no", { 140, 24 } },
        { "Link", [] (auto& t) -> juce::LookAndFeel& { return ZORVALinkButtonLNF::getInstance (t); }, "my_account_txt", { 140, 20 } },
        { "Blue link", [] (auto& t) -> juce::LookAndFeel& { return ZORVALinkButtonBlueLNF::getInstance (t); }, "more_info_txt", { 140, 20 } },
        { "Underlined link", [] (auto& t) -> juce::LookAndFeel& { return ZORVALinkButtonUnderlineLNF::getInstance (t); }, "help_txt", { 140, 22 } },
        { "Grey underlined link", [] (auto& t) -> juce::LookAndFeel& { return ZORVALinkButtonUnderlineGreyLNF::getInstance (t); }, "footer_policy_txt", { 140, 24 } },
        { "Close", [] (auto&) -> juce::LookAndFeel& { return ZORVACloseButtonLNF::getInstance(); }, "", { 25, 25 } },
        { "Dialog close", [] (auto&) -> juce::LookAndFeel& { return ZORVADialogCloseButtonLNF::getInstance(); }, "", { 25, 25 } },
        { "Logo", [] (auto&) -> juce::LookAndFeel& { return ZORVALogoButtonLNF::getInstance(); }, "", { 120, 40 } },
    };

    struct NamedLabelStyle
    {
        const char* name;
        std::function<juce::LookAndFeel&(const juce::ValueTree&)> getInstance;
        const char* textKey;
    };

    const NamedLabelStyle labelStyles[] = {
        { "TextLNFHeadline", [] (auto& t) -> juce::LookAndFeel& { return ZORVATextLNFHeadline::getInstance (t); }, "account_detail_txt" },
        { "TextLNFDialogHeadline", [] (auto& t) -> juce::LookAndFeel& { return ZORVATextLNFDialogHeadline::getInstance (t); }, "change_name_headline_txt" },
        { "TextLNFSubHeadline", [] (auto& t) -> juce::LookAndFeel& { return ZORVATextLNFSubHeadline::getInstance (t); }, "profile_select_txt" },
        { "TextLNFSubHeadLineInfo", [] (auto& t) -> juce::LookAndFeel& { return ZORVATextLNFSubHeadLineInfo::getInstance (t); }, "headphone_eq_headline" },
        { "TextLNFInfo", [] (auto& t) -> juce::LookAndFeel& { return ZORVATextLNFInfo::getInstance (t); }, "img_remaining_txt" },
        { "TextLNFLatoBlack11", [] (auto& t) -> juce::LookAndFeel& { return ZORVATextLNFLatoBlack11::getInstance (t); }, "preset_eq_headline" },
        { "TextLNFLatoReg10", [] (auto& t) -> juce::LookAndFeel& { return ZORVATextLNFLatoReg10::getInstance (t); }, "success_txt" },
        { "TextLNFLatoReg12", [] (auto& t) -> juce::LookAndFeel& { return ZORVATextLNFLatoReg12::getInstance (t); }, "no_image_warning" },
        { "TextLNFLatoBold11", [] (auto& t) -> juce::LookAndFeel& { return ZORVATextLNFLatoBold11::getInstance (t); }, "new_profile_txt" },
        { "TextLNFLatoBoldWide11", [] (auto& t) -> juce::LookAndFeel& { return ZORVATextLNFLatoBoldWide11::getInstance (t); }, "change_name_btn_txt" },
        { "TextLNFLatoBold12", [] (auto& t) -> juce::LookAndFeel& { return ZORVATextLNFLatoBold12::getInstance (t); }, "remove_profile_btn_txt" },
    };

    for (const auto& language : languages)
    {
        setLanguage (language.id);
        Sheet sheet (1500);
        juce::TextButton button;

        sheet.heading ("Buttons and links (" + juce::String (language.code) + "): normal, mouse over, pressed, toggled on, "
                       "toggled on with the mouse over, disabled");
        for (const auto& style : buttonStyles)
        {
            button.setButtonText (getLocalisedText (style.textKey));
            button.setSize (style.size.x, style.size.y);
            auto& lookAndFeel = style.getInstance (appState);
            sheet.row (style.name, style.size, (int) std::size (buttonStates),
                       [&] (int cell, juce::Graphics& g) { drawButton (lookAndFeel, button, buttonStates[cell], g); });
        }

        sheet.heading ("Labels (their own text colour is red; the style's colour wins)");
        for (const auto& style : labelStyles)
        {
            juce::Label label ({}, getLocalisedText (style.textKey));
            label.setSize (sheetWidth - nameWidth, 32);
            label.setColour (juce::Label::textColourId, juce::Colours::red);
            label.setColour (juce::Label::backgroundColourId, style.textKey == juce::String ("change_name_headline_txt")
                                                                  ? juce::Colours::white
                                                                  : juce::Colours::transparentBlack);
            label.setLookAndFeel (&style.getInstance (appState));
            sheet.row (style.name, { label.getWidth(), label.getHeight() }, 1,
                       [&] (int, juce::Graphics& g) { label.paintEntireComponent (g, false); });
            label.setLookAndFeel (nullptr);
        }

        sheet.heading ("Fonts: title, bold, black and regular at 12, 18 and 24");
        const auto sample = getLocalisedText ("success_headline_txt");
        for (const auto factory : { makeSkinTitleFont, makeSkinBoldFont, makeSkinBlackFont, makeSkinRegularFont })
            for (const float height : { 12.0f, 18.0f, 24.0f })
                sheet.text (sample, factory (height, 0.0f, language.id));

        // Toggled on with the mouse over, these styles' fill, outline and text are all transparent.
        write (sheet, juce::String ("styles-") + language.code + ".png", { "Secondary #4", "Dialog #4", "In-app dismiss #4" });
    }
}

TEST_F (StyleGallery, EveryTranslationTextInTheRegularFace)
{
    for (const auto& language : languages)
    {
        setLanguage (language.id);
        const auto texts = juce::LocalisedStrings (getTranslationResource (language.id), false).getMappings();
        const auto font = makeSkinRegularFont (12.0f, 0.0f, language.id);
        Sheet sheet (texts.size() * (2 * ((int) std::ceil (font.getHeight()) + 2) + 6) + 60);
        sheet.heading ("Every text of the " + juce::String (language.code) + " translation");

        for (const auto& key : texts.getAllKeys())
            sheet.text (key + ":  " + texts[key], font, 2);

        write (sheet, juce::String ("texts-") + language.code + ".png");
    }
}
