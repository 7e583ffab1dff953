// The style gallery: every button, link, label and font style, every dialog class styled at its size on the
// screens, and the open headphone-EQ selector, drawn in each of the five languages and written as PNG files into
// the build folder (gallery/) for people to look at. The test checks that every cell draws something, that
// each character it draws is a glyph of its own in one of the edition's faces, and that the files are written.
// What has no style of its own draws with the application's default look, as it does in the application.

#include "TessaryHpeq/HeadsetList.h"
#include "localisation/Localisation.h"
#include "state/AppKeys.h"
#include "ui/dialogs/DialogMessageAndButton.h"
#include "ui/dialogs/DialogTitleMessageAndButton.h"
#include "ui/layout/LayoutRectangles.h"
#include "ui/lookandfeel/ZORVAAlertWindowLNF.h"
#include "ui/lookandfeel/ZORVANestedComboBoxLNF.h"
#include "ui/lookandfeel/ZORVAButtonLNFs.h"
#include "ui/lookandfeel/ZORVACloseButtonLNFs.h"
#include "ui/lookandfeel/ZORVALinkButtonLNFs.h"
#include "ui/lookandfeel/ZORVALogoButtonLNF.h"
#include "ui/lookandfeel/ZORVAPrimaryButtonLNF.h"
#include "ui/lookandfeel/ZORVATextLNFs.h"
#include "ui/skin/FallbackTypeface.h"
#include "ui/skin/SkinFontFactory.h"
#include "ui/skin/SkinImages.h"
#include "ui/styles/DialogStyles.h"
#include "ui/styles/PaintRoutines.h"
#include "ui/widgets/NestedComboBox.h"

#include "../screens/DrawnTextCheck.h"
#include "StyleTestSupport.h"

using namespace tessary;
using namespace tessary::test;

namespace
{
// The state a button is drawn in. The first two flags are set on the button itself; the last two
// are passed to the drawing calls, so no mouse is needed.
struct ButtonState
{
    const char* name;
    bool enabled, toggled, highlighted, down;
};

// The position in this table is the cell number in the blank and fault lists: "#4" is toggled on
// with the mouse over. A pressed button is also under the mouse, hence both flags.
const ButtonState buttonStates[] = {
    { "normal", true, false, false, false },       { "mouse over", true, false, true, false },
    { "pressed", true, false, true, true },        { "toggled on", true, true, false, false },
    { "toggled, mouse over", true, true, true, false }, { "disabled", false, false, false, false },
};

// The id selects the translation and the fonts; the code goes into headings and file names.
struct Language
{
    int id;
    const char* code;
};

const Language languages[] = { { LanguageId::english, "en" }, { LanguageId::japanese, "ja" }, { LanguageId::spanish, "es" },
                               { LanguageId::german, "de" }, { LanguageId::french, "fr" } };

// Six button states fill a row: 190 + 6 * 150 = 1090, just inside the sheet.
constexpr int sheetWidth = 1100;
constexpr int nameWidth = 190;
// The step from one cell to the next, whatever the cell's own size. Buttons are at most 140 wide,
// which leaves a gap of 10; rows with wider cells hold a single one.
constexpr int cellWidth = 150;
constexpr int rowGap = 10;

/** Whether `glyphNumber` of `typeface` is the face's missing-glyph box: the outline it draws for a private-use
    character that no face of the edition has. */
bool isMissingGlyphBox (juce::Typeface& typeface, int glyphNumber)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface.getGlyphPositions (juce::String::charToString (0x10fffd), glyphs, offsets);

    // The outlines are compared rather than the glyph numbers, so a character that has a number of
    // its own but is drawn as the box is still found.
    juce::Path box, outline;
    typeface.getOutlineForGlyph (glyphs[0], box);
    typeface.getOutlineForGlyph (glyphNumber, outline);
    // A face whose box has no outline gives false for every glyph: an empty box could not be told
    // from a space.
    return ! box.isEmpty() && outline.toString() == box.toString();
}

/** What is wrong with the glyphs that `draw` draws: one drawn in a face the application never draws with, or
    a character drawn as the missing-glyph box; empty when every glyph is one of its own in an edition face. */
juce::String findGlyphFault (const std::function<void (juce::Graphics&)>& draw)
{
    // Nothing is painted here. The drawing code runs against a recording context, which keeps the
    // font and number of each glyph it is asked to draw.
    GlyphRecorder recorder;
    {
        juce::Graphics g (recorder);
        draw (g);
    }

    // The search ends at the first fault, so each cell reports at most one.
    for (const auto& glyph : recorder.glyphs)
    {
        const auto typeface = glyph.font.getTypefacePtr();
        // The edition's faces are all reached through FallbackTypeface, so any other type means
        // that the text fell through to a font of the system.
        if (dynamic_cast<FallbackTypeface*> (typeface.get()) == nullptr)
            return "drawn in " + glyph.font.getTypefaceName() + ", not in a face of the edition";
        // The number is reduced by glyphsPerFace before it is printed as a character code, so
        // multiples of that constant do not appear in the message.
        if (isMissingGlyphBox (*typeface, glyph.number))
            return "U+" + juce::String::toHexString (glyph.number % FallbackTypeface::glyphsPerFace).toUpperCase()
                   + " drawn as the missing-glyph box";
    }
    return {};
}

/** One sheet of the gallery: rows of named cells over the settings background. */
class Sheet
{
public:
    // The height is fixed here and the image does not grow; whatever is drawn below it is lost.
    // Callers therefore work out the height first, from the amounts by which heading, row and text
    // move y.
    explicit Sheet (int height) : image (juce::Image::RGB, sheetWidth, height, true), g (image)
    {
        // Without loaded skin images the entry is null and the sheet stays black.
        if (auto* background = getSkinImages().settingsBackground.get())
            background->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    }

    void heading (const juce::String& text)
    {
        // A heading takes 10 + 28 = 38 pixels in all.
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
        // Names are always written in the English font, since they are fixed English words even on
        // the Japanese sheet.
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.setFont (makeSkinRegularFont (12.0f, 0.0f, LanguageId::english));
        g.drawText (name, 10, y, nameWidth - 10, cellSize.y, juce::Justification::centredLeft);

        for (int cell = 0; cell < cellCount; ++cell)
        {
            // Each cell is drawn on its own first, so that a style that draws nothing shows up.
            juce::Image cellImage (juce::Image::ARGB, cellSize.x, cellSize.y, true);
            {
                // The inner block ends the graphics context before the image is examined and
                // copied.
                juce::Graphics cellGraphics (cellImage);
                // drawCell runs twice for each cell, here into the image and below into the
                // recorder, so it must draw the same thing both times and leave nothing changed
                // behind it.
                drawCell (cell, cellGraphics);
            }

            // Blank cells are collected, not failed at once: the sheet is still finished and
            // written, and write decides which blanks were expected.
            if (isBlank (cellImage))
                blankCells.add (name + " #" + juce::String (cell));

            // The recorder sees every glyph asked for, even one that would be clipped or covered
            // in the picture.
            if (const auto fault = findGlyphFault ([&] (juce::Graphics& recorded) { drawCell (cell, recorded); });
                fault.isNotEmpty())
                glyphFaults.add (name + " #" + juce::String (cell) + ": " + fault);

            g.drawImageAt (cellImage, nameWidth + cell * cellWidth, y);
        }

        // A row moves y by the cell height plus 10, so a 30 pixel button row takes 40.
        y += cellSize.y + rowGap;
    }

    /** Text in up to `lines` lines across the sheet. */
    void text (const juce::String& line, const juce::Font& font, int lines = 1)
    {
        // A 12 pixel font with two lines takes 2 * (12 + 2) = 28 pixels, and y then moves by 34.
        // The test of all translation texts repeats this sum to size its sheet, so the two must
        // change together.
        const int height = lines * ((int) std::ceil (font.getHeight()) + 2);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        // The scale of 1.0 forbids squeezing the letters together; text that is too long for its
        // lines is cut short with an ellipsis.
        g.drawFittedText (line, 10, y, sheetWidth - 20, height, juce::Justification::centredLeft, lines, 1.0f);
        y += height + 6;
    }

    // Must be declared before g: members are initialised in order of declaration, and g is made to
    // draw into this image.
    juce::Image image;
    juce::Graphics g;
    int y = 0;
    juce::StringArray blankCells;
    juce::StringArray glyphFaults;
};

// The fixture keeps three things in step: the state tree that styles read their language from, the
// installed translation that texts come from, and the default look. The last two are global to the
// process, so TearDown puts them back.
class StyleGallery : public UiTest
{
protected:
    // The path is set by the build as a macro.
    const juce::File folder { TESSARY_GALLERY_DIR };
    juce::ValueTree appState = makeAppState (LanguageId::english);

    void SetUp() override
    {
        folder.createDirectory();
        // Comes before any drawing, since the sheets and the styles take their pictures from this
        // table.
        loadSkinImages();
        juce::LookAndFeel::setDefaultLookAndFeel (&ZORVAAlertWindowLNF::getInstance (appState));
    }

    void TearDown() override
    {
        // Null brings back JUCE's own default look, so later tests do not draw with this style or
        // reach the state tree of a finished test.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        installTranslation (LanguageId::english);
    }

    void setLanguage (int language)
    {
        // Both steps are needed: the property picks the fonts, the installation picks the words.
        // With only one of them, Japanese text could meet a Latin font or the reverse.
        appState.setProperty (AppStateKeys::UILanguage, language, nullptr);
        installTranslation (language);
    }

    /** Writes the sheet; every cell but `expectedBlank` must have drawn something. */
    void write (const Sheet& sheet, const juce::String& fileName, const juce::StringArray& expectedBlank = {})
    {
        // The joined lists must match exactly and in drawing order. So a cell that is expected to
        // be blank but starts to draw something also fails, and the expectation has to be updated.
        EXPECT_EQ (sheet.blankCells.joinIntoString (", "), expectedBlank.joinIntoString (", ")) << fileName;
        EXPECT_TRUE (sheet.glyphFaults.isEmpty()) << fileName << ": " << sheet.glyphFaults.joinIntoString ("; ");

        const auto file = folder.getChildFile (fileName);
        // A JUCE file stream appends to an existing file. Without the deletion the sheet of an
        // earlier run would stay in front, and the reload would read that one.
        file.deleteFile();
        {
            // The block closes the stream, which writes out what is buffered, before the file is
            // read again.
            juce::FileOutputStream stream (file);
            // This assertion leaves write only; the calling test goes on with its next language.
            ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet.image, stream));
        }

        // Reading the file back shows that a complete PNG reached the disk, not just that the
        // writer reported success.
        const auto reloaded = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (reloaded.isValid()) << fileName;
        EXPECT_EQ (reloaded.getBounds(), sheet.image.getBounds()) << fileName;
    }

    static void drawButton (juce::LookAndFeel& style, juce::TextButton& button, const ButtonState& state, juce::Graphics& g)
    {
        // One button serves many cells, so both properties are set every time; otherwise
        // "disabled" would carry over into the next style's first cell.
        button.setEnabled (state.enabled);
        button.setToggleState (state.toggled, juce::dontSendNotification);
        // Calls the style directly instead of painting the button, because the mouse flags can
        // then be chosen freely. The red is the background colour handed to the style; one that
        // used it would show it in the picture.
        style.drawButtonBackground (g, button, juce::Colours::red, state.highlighted, state.down);
        style.drawButtonText (g, button, state.highlighted, state.down);
    }
};

// One button style with the text and size it is shown with.
struct NamedButtonStyle
{
    const char* name;
    // The function takes the state tree so that styles which depend on the language and styles
    // which do not fit one table; the latter ignore the argument.
    std::function<juce::LookAndFeel&(const juce::ValueTree&)> getInstance;
    const char* textKey;
    juce::Point<int> size;
};
} // namespace

TEST_F (StyleGallery, ButtonsLinksAndLabelsInEveryLanguage)
{
    // The names also identify cells in the list of expected blanks at the end of the test, so
    // renaming a style here means changing it there.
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

    // As for the buttons, but without a size, since all labels share one.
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
        // Has to come before the texts and styles are fetched below, as both follow the current
        // language.
        setLanguage (language.id);
        Sheet sheet (1500);
        juce::TextButton button;

        sheet.heading ("Buttons and links (" + juce::String (language.code) + "): normal, mouse over, pressed, toggled on, "
                       "toggled on with the mouse over, disabled");
        for (const auto& style : buttonStyles)
        {
            button.setButtonText (getLocalisedText (style.textKey));
            button.setSize (style.size.x, style.size.y);
            // Fetched anew for each language with the current state tree, so that the style can
            // follow the language.
            auto& lookAndFeel = style.getInstance (appState);
            // The lambda borrows the button and the style by reference; that is fine because row
            // has finished with it when it returns.
            sheet.row (style.name, style.size, (int) std::size (buttonStates),
                       [&] (int cell, juce::Graphics& g) { drawButton (lookAndFeel, button, buttonStates[cell], g); });
        }

        sheet.heading ("Labels (their own text colour is red; the style's colour wins)");
        for (const auto& style : labelStyles)
        {
            juce::Label label ({}, getLocalisedText (style.textKey));
            // 1100 - 190 = 910 pixels: the single cell reaches from the name column to the sheet's
            // right edge.
            label.setSize (sheetWidth - nameWidth, 32);
            label.setColour (juce::Label::textColourId, juce::Colours::red);
            // The right-hand side is a juce::String so that the texts are compared; two plain
            // character pointers would compare addresses. This one label gets a white ground, all
            // others show the sheet behind them.
            label.setColour (juce::Label::backgroundColourId, style.textKey == juce::String ("change_name_headline_txt")
                                                                  ? juce::Colours::white
                                                                  : juce::Colours::transparentBlack);
            label.setLookAndFeel (&style.getInstance (appState));
            // Paints the label without a window or a parent. The false keeps the component's own
            // transparency.
            sheet.row (style.name, { label.getWidth(), label.getHeight() }, 1,
                       [&] (int, juce::Graphics& g) { label.paintEntireComponent (g, false); });
            // The style is a shared object that lives on, so the label lets go of it before it is
            // destroyed at the end of this pass.
            label.setLookAndFeel (nullptr);
        }

        sheet.heading ("Fonts: title, bold, black and regular at 12, 18 and 24");
        const auto sample = getLocalisedText ("success_headline_txt");
        // Twelve lines, four faces at three heights, all with the same text. The language is
        // passed on, so the Japanese sheet shows the Japanese faces.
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
        // The mappings are read from the translation itself, not through getLocalisedText, so
        // every key in the file is shown, even one that no screen asks for. The false keeps keys
        // that differ only in case apart.
        const auto texts = juce::LocalisedStrings (getTranslationResource (language.id), false).getMappings();
        const auto font = makeSkinRegularFont (12.0f, 0.0f, language.id);
        // One text takes 34 pixels at a font height of 12, or 38 in Japanese, where the font is 14
        // high. The heading uses 38 of the additional 60.
        Sheet sheet (texts.size() * (2 * ((int) std::ceil (font.getHeight()) + 2) + 6) + 60);
        sheet.heading ("Every text of the " + juce::String (language.code) + " translation");

        // The key is drawn in front of its text, so a fault can be traced to its entry in the
        // picture. Both are subject to the glyph check.
        for (const auto& key : texts.getAllKeys())
            sheet.text (key + ":  " + texts[key], font, 2);

        write (sheet, juce::String ("texts-") + language.code + ".png");
    }
}

namespace
{
/** A dialog of the gallery, styled and filled with the texts of the current language. One that its screen sizes
    to its text is laid out as the screen does it: at the bounds' width with no height first, so that its text
    wraps as it will show, then at the height it needs. */
struct DialogCase
{
    const char* name;
    // Makes a fresh dialog on each call, with the texts of the language installed at that moment;
    // the tree gives the styles their language.
    std::function<std::unique_ptr<DialogComponent> (const juce::ValueTree&)> make;
    // Only the size counts in the gallery, which moves every dialog to the origin.
    juce::Rectangle<int> bounds;
    // Left empty for a dialog of fixed size, whose height then comes from the bounds. When it is
    // set, it is asked only after the dialog has its width.
    std::function<int (const DialogComponent&)> neededHeight = {};
};

/** The width of the account screen's dialogs: from x 43 to 10 px left of the in-app message panel. */
constexpr int accountDialogWidth = 465;

// For titles and buttons shown in capitals; it goes through a function of its own because the
// texts contain accented letters.
juce::String upper (const char* key)
{
    return toUpperCaseWithAccents (getLocalisedText (key));
}

// Takes any dialog class with a message, fills it in and hands it on as the base type. It takes
// over ownership, so it must be the last step of a case: after the move the caller's pointer is
// empty.
template <typename Dialog>
std::unique_ptr<DialogComponent> withMessage (std::unique_ptr<Dialog> dialog, const char* messageKey,
                                              const char* linkKey = nullptr)
{
    dialog->setMessageText (getLocalisedText (messageKey));
    // Without a key the link text is left as the caller has set it. With a key, the dialog's class
    // must have a link button.
    if (linkKey != nullptr)
        dialog->setLinkButtonText (getLocalisedText (linkKey));
    return dialog;
}

/** Every dialog class, at the bounds it takes on the screens (the account screen's own boxes at sizes it uses). */
std::vector<DialogCase> makeDialogCases()
{
    // Each case runs in the same way: make the dialog, set the texts, apply its style, return it.
    // Nothing is built yet at this point; the functions run later, when the test calls make.
    return {
        { "Message: small error", [] (auto& t) { auto d = std::make_unique<DialogMessageOnly>(); styleSmallErrorDialog (t, *d);
              return withMessage (std::move (d), "next_warning"); }, messageDialogBounds() },
        { "Message: error", [] (auto& t) { auto d = std::make_unique<DialogMessageOnly>(); styleErrorDialog (t, *d);
              return withMessage (std::move (d), "HU_PU_403_2"); }, { 0, 0, 300, 55 } },
        { "Message: success", [] (auto& t) { auto d = std::make_unique<DialogMessageOnly>(); styleSuccessDialog (t, *d);
              return withMessage (std::move (d), "HU_RP_200_1"); }, { 0, 0, 300, 40 } },
        { "Message: large error", [] (auto& t) { auto d = std::make_unique<DialogMessageOnly>(); styleLargeErrorDialog (t, *d);
              return withMessage (std::move (d), "RES_FAIL_HRTF_SAVE"); }, { 0, 0, 300, 100 } },
        { "Message and button (plain)", [] (auto& t) { auto d = std::make_unique<DialogMessageAndButton>();
              // "Plain" means that no style function is applied, so the link's look and the
              // message font are set by hand here.
              d->linkButton.setLookAndFeel (&ZORVALinkButtonUnderlineLNF::getInstance (t));
              d->setMessageFont (makeSkinRegularFont (12.0f, 0.0f, getUiLanguage (t)), juce::Colours::white);
              return withMessage (std::move (d), "PC_401_7", "refresh_txt"); }, { 0, 0, 300, 60 } },
        { "Vertical: warning link", [] (auto& t) { auto d = std::make_unique<DialogVertical>(); styleWarningLinkDialog (t, *d);
              // Set by hand because of the arrows after the text; withMessage is then called
              // without a link key and leaves it alone.
              d->setLinkButtonText (getLocalisedText ("more_info_txt") + " >>");
              // The height of 0 is a placeholder for the first layout. The function that follows
              // replaces it with the height the wrapped text needs at 465 pixels.
              return withMessage (std::move (d), "no_audio_error_txt"); }, { 0, 0, accountDialogWidth, 0 },
          [] (const DialogComponent& d) { return dynamic_cast<const DialogVertical&> (d).getNeededHeight(); } },
        { "Vertical: error link", [] (auto& t) { auto d = std::make_unique<DialogVertical>(); styleErrorLinkDialog (t, *d);
              return withMessage (std::move (d), "HU_SU_403_3", "refresh_txt"); }, { 0, 0, 300, 55 } },
        { "Vertical: small error link", [] (auto& t) { auto d = std::make_unique<DialogVertical>(); styleSmallErrorLinkDialog (t, *d);
              return withMessage (std::move (d), "HU_RP_403_1", "refresh_txt"); }, { 0, 0, 300, 55 } },
        { "Horizontal: compact error link", [] (auto& t) { auto d = std::make_unique<DialogWithButtonHorizontal>();
              styleCompactErrorLinkDialog (t, *d);
              // This text takes a second argument besides its key, which withMessage cannot pass
              // on, so the message is set directly.
              d->setMessageText (getLocalisedText ("RES_FAIL_CONNECTION", "5002"));
              d->setLinkButtonText (getLocalisedText ("refresh_txt"));
              return std::unique_ptr<DialogComponent> (std::move (d)); }, { 0, 0, 686, 75 } },
        { "Title, message, button (plain)", [] (auto& t) { auto d = std::make_unique<DialogTitleMessageAndButton>();
              // Another plain dialog: background and both fonts are given here instead of by a
              // style function.
              d->backgroundColour = juce::Colour (0xff202020);
              d->setTitleText (upper ("forced_update_header_txt"));
              d->setTitleFont (makeSkinBoldFont (14.0f, 0.0f, getUiLanguage (t)), juce::Colours::white);
              d->setMessageFont (makeSkinRegularFont (11.0f, 0.0f, getUiLanguage (t)), juce::Colours::white);
              return withMessage (std::move (d), "forced_update_body_txt", "update_btn_txt"); }, { 0, 0, 400, 100 } },
        { "Forced update", [] (auto& t) { auto d = std::make_unique<DialogForcedUpdate>();
              d->setTitleText (upper ("forced_update_header_txt"));
              d->setLinkButtonText (upper ("forced_update_btn_txt"));
              styleForcedUpdateDialog (t, *d);
              return withMessage (std::move (d), "forced_update_body_txt"); }, forcedUpdateDialogBounds() },
        { "Forced update, downloading", [] (auto& t) { auto d = std::make_unique<DialogForcedUpdate>();
              d->setTitleText (upper ("forced_update_header_txt"));
              d->progressMessageEditor.setText (getLocalisedText ("forced_update_bar_progress_txt"), false);
              d->progressStatusEditor.setText ("42%", false);
              // The bar's value and the "42%" beside it are two separate settings; they agree only
              // because both are written out here.
              d->progressValue = 0.42;
              // The list's type is spelled out because the three parts are of different classes,
              // and no common type could be deduced from their pointers.
              for (auto* part : std::initializer_list<juce::Component*> { &d->progressBar, &d->progressMessageEditor, &d->progressStatusEditor })
                  part->setVisible (true);
              // The progress parts and the link button are alternatives: while the download is
              // shown, the button is hidden.
              d->linkButton.setVisible (false);
              styleForcedUpdateDialog (t, *d);
              return withMessage (std::move (d), "forced_update_bar_txt"); }, forcedUpdateDialogBounds() },
        { "Question with two buttons", [] (auto& t) { auto d = std::make_unique<DialogMessagePrimaryAndSecondaryButton>();
              d->primaryButton.setButtonText (upper ("exit_warning_btn_yes"));
              d->secondaryButton.setButtonText (upper ("exit_warning_btn_no"));
              styleConfirmDialog (t, *d);
              return withMessage (std::move (d), "exit_warning"); }, confirmDialogBounds() },
        { "Update banner", [] (auto& t) { auto d = std::make_unique<DialogSoftwareUpdate> ("softwareUpdateDialog");
              d->setTitleText (getLocalisedText ("update_headline_txt"));
              // A fixed sample, as is the version in the release notes below, so the picture does
              // not change with the version being built.
              d->versionLabel.setText ("v2.4.0.0", juce::dontSendNotification);
              d->releaseNotesButton.setButtonText (getLocalisedText ("view_release_notes_txt") + " >>");
              d->setLinkButtonText (upper ("update_btn_txt"));
              styleSoftwareUpdateDialog (t, *d);
              return std::unique_ptr<DialogComponent> (std::move (d)); }, updateBannerBounds (300) },
        { "Release notes", [] (auto& t) { auto d = std::make_unique<DialogReleaseNotes>();
              d->setTitleText ("v2.4.0.0 " + getLocalisedText ("release_notes_txt"));
              d->subTitleTextEditor.setText ("2025-01-15", false);
              d->secondaryButton.setButtonText (upper ("cancel_btn_txt"));
              d->primaryButton.setButtonText (upper ("install_update_btn_txt"));
              styleReleaseNotesDialog (t, *d);
              // CharPointer_UTF8 tells the string how to read these bytes; a plain character
              // pointer is taken as ASCII and would not give the intended character.
              d->setMessageText (juce::String (juce::CharPointer_UTF8 ("\xe2\x97\x8f ")) + getLocalisedText ("generic_release_notes"));
              for (auto* button : { &d->primaryButton, &d->secondaryButton })
              {
                  // Measured with the look and the text the button has now, so this comes after
                  // both have been set. A text of 64 pixels gets the minimum of 80, one of 112
                  // gets 112. The widths are stored before the test gives the dialog its bounds.
                  const auto width = juce::jmax (80, button->getLookAndFeel().getTextButtonFont (*button, 20)
                                                         .getStringWidth (button->getButtonText()));
                  (button == &d->primaryButton ? d->primaryButtonWidth : d->secondaryButtonWidth) = width;
              }
              return std::unique_ptr<DialogComponent> (std::move (d)); }, releaseNotesDialogBounds() },
    };
}

/** A screen-sized component with the headphone-EQ selector over the settings background. */
class NestedComboScreen : public juce::Component
{
public:
    // The box is filled and opened by the test, not here. The screen never goes on the desktop; it
    // is only painted into a sheet.
    explicit NestedComboScreen (const juce::ValueTree& appState)
    {
        box.setLookAndFeel (&ZORVANestedComboBoxLNF::getInstance (appState));
        addAndMakeVisible (box);
        // The same size as the cell it is drawn into, so nothing is cut off or left empty.
        setSize (720, 512);
        box.setBounds (200, 140, 250, 25);
    }

    ~NestedComboScreen() override
    {
        // Closes the list while the screen and the box are still whole; only then does the box let
        // go of the shared style.
        box.hidePopup();
        box.setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { paintSettingsBackground (g, getLocalBounds().toFloat()); }

    NestedComboBox box { "currentHpeqSelector" };
};
} // namespace

TEST_F (StyleGallery, DialogsAndTheOpenNestedComboBoxInEveryLanguage)
{
    const spatial::HeadsetEntry* rows = nullptr;
    std::size_t rowCount = 0;
    // The call fills in a pointer and a count. The rows stay where they are and are not freed
    // here; on failure the test ends before it reads them.
    ASSERT_TRUE (spatial::GetHeadsetList (&rows, &rowCount));

    for (const auto& language : languages)
    {
        setLanguage (language.id);
        const auto cases = makeDialogCases();
        std::vector<std::unique_ptr<DialogComponent>> dialogs;
        // The fixed part of the sheet: the selector's screen of 512 pixels plus 204 for the rest.
        // Two headings of 38 and one row gap use 86 of that. The loop adds the height of each
        // dialog.
        auto height = 60 + 512 + 3 * 48;
        for (const auto& c : cases)
        {
            // The dialogs are built in a first pass and drawn in a second, because the sheet needs
            // its full height when it is made, and some dialogs know theirs only after they are
            // laid out.
            auto dialog = c.make (appState);
            dialog->setBounds (c.bounds.withZeroOrigin());
            // The width was set on the line above, so the text has already wrapped when the dialog
            // is asked for its height.
            if (c.neededHeight != nullptr)
                dialog->setSize (c.bounds.getWidth(), c.neededHeight (*dialog));
            // setBounds lays a component out only if its size changes; this call makes sure of a
            // layout with the final size.
            dialog->resized();
            height += dialog->getHeight() + rowGap;
            dialogs.push_back (std::move (dialog));
        }
        Sheet sheet (height);

        sheet.heading ("Dialogs (" + juce::String (language.code) + ") at their sizes on the screens");
        for (size_t i = 0; i < cases.size(); ++i)
        {
            // The sheet draws the same objects that were measured, so index i must mean the same
            // case in both lists.
            auto& dialog = *dialogs[i];
            sheet.row (cases[i].name, { dialog.getWidth(), dialog.getHeight() }, 1,
                       [&] (int, juce::Graphics& g) { dialog.paintEntireComponent (g, false); });
        }

        // The list opens with the selected model's brand open and that model ticked.
        NestedComboScreen screen (appState);
        // The brand is the parent and the model the item, added in list order, so index i in the
        // box is row i of the headset list.
        for (std::size_t i = 0; i < rowCount; ++i)
            screen.box.addNestedItem (rows[i].brand, rows[i].model);
        // The fourth headset, since indices start at 0. It is selected before the list opens,
        // because opening is what unfolds the brand of the selected item.
        screen.box.setSelectedItemIndex (3);
        // Opened in code, as there is no window to click in.
        screen.box.showPopup();
        ASSERT_NE (screen.box.getPopup(), nullptr);

        sheet.heading ("The headphone-EQ selector open, " + juce::String ((int) rowCount) + " headsets");
        // Painting the screen includes its children, and with them the open list.
        sheet.row ("Nested combo box", { 720, 512 }, 1, [&] (int, juce::Graphics& g) { screen.paintEntireComponent (g, false); });

        // No blanks are named, so every dialog and the selector must have drawn something.
        write (sheet, juce::String ("dialogs-") + language.code + ".png");
    }
}
