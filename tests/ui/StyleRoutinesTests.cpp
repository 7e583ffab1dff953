/*
 * Checks the routines that dress dialogs, text editors and a QR window, and those that paint
 * backgrounds, by running them on real components or in-memory images and reading back the result.
 * Tables pair a routine with its expected colours, fonts and flags, and loops run the rows in
 * several languages, because Japanese text takes another face and a larger size. The language
 * reaches a routine through the state tree from makeAppState. Looks are compared by address, which
 * works because a style class has one shared object. The fixture puts English back after each
 * test.
 */
#include "localisation/Localisation.h"
#include "ui/lookandfeel/TitlebarButtonLNF.h"
#include "ui/lookandfeel/ZORVAAlertWindowLNF.h"
#include "ui/lookandfeel/ZORVAComboBoxLNF.h"
#include "ui/lookandfeel/ZORVANestedComboBoxLNF.h"
#include "ui/lookandfeel/ZORVAReleaseNotesLNF.h"
#include "ui/lookandfeel/ZORVATextEditorLNF.h"
#include "ui/lookandfeel/ZORVATrayComponentLNF.h"
#include "ui/layout/LayoutRectangles.h"
#include "ui/skin/SkinImages.h"
#include "ui/styles/DialogStyles.h"
#include "ui/styles/PaintRoutines.h"
#include "ui/styles/TextEditorStyles.h"

#include "StyleTestSupport.h"

using namespace tessary;
using namespace tessary::test;

namespace
{
class StyleRoutines : public UiTest
{
protected:
    // GoogleTest calls this even when a test stopped at a failed assertion, so a language chosen
    // in one test is not left behind for the next.
    void TearDown() override { installTranslation (LanguageId::english); }
};

juce::Colour textColourOf (const juce::TextEditor& editor)
{
    return editor.findColour (juce::TextEditor::textColourId);
}

struct FontSpec
{
    // Points at a shared face constant and owns nothing.
    const Face* face;
    float height, kerning;
};
} // namespace

TEST_F (StyleRoutines, MessageDialogsFontsPerLanguageAndColours)
{
    struct Case
    {
        const char* routine;
        std::function<void (const juce::ValueTree&, DialogComponent&)> style;
        // Builds a new dialog for each row and language, so no setting from an earlier pass can
        // satisfy a check.
        std::function<std::unique_ptr<DialogComponent>()> make;
        juce::uint32 background;
        FontSpec latin, japanese;
        // Compared as the exact flag value: centred is horizontallyCentred and verticallyCentred
        // together, so a routine that sets just one of the two does not match a row that expects
        // centred.
        int justification;
    };

    const auto messageOnly = [] { return std::make_unique<DialogMessageOnly>(); };
    const auto vertical = [] { return std::make_unique<DialogVertical>(); };
    // The table stores routines that take the base class, while the real ones take a concrete
    // dialog. These adapters capture the function pointer and cast down; the cast is to a
    // reference, so a row whose make builds the wrong dialog type throws std::bad_cast instead of
    // passing quietly.
    const auto asMessageOnly = [] (void (*routine) (const juce::ValueTree&, DialogMessageOnly&))
    { return [routine] (const juce::ValueTree& t, DialogComponent& d) { routine (t, dynamic_cast<DialogMessageOnly&> (d)); }; };
    const auto asVertical = [] (void (*routine) (const juce::ValueTree&, DialogVertical&))
    { return [routine] (const juce::ValueTree& t, DialogComponent& d) { routine (t, dynamic_cast<DialogVertical&> (d)); }; };

    // The Japanese height is 2 above the Latin one in each row, for example 11 to 13. The kerning
    // differs by row: confirm, error and success keep 0.11 in Japanese, the others drop to 0. That
    // is why both fonts are written out here instead of deriving one from the other.
    const Case cases[] = {
        { "confirm", [] (auto& t, auto& d) { styleConfirmDialog (t, dynamic_cast<DialogMessagePrimaryAndSecondaryButton&> (d)); },
          [] { return std::make_unique<DialogMessagePrimaryAndSecondaryButton>(); }, 0xccff003d,
          { &latoBold, 11, 0.11f }, { &mplus1Bold, 13, 0.11f }, juce::Justification::centred },
        { "error", asMessageOnly (styleErrorDialog), messageOnly, 0xccff003d, { &latoBold, 11, 0.11f }, { &mplus1Bold, 13, 0.11f },
          juce::Justification::centred },
        { "success", asMessageOnly (styleSuccessDialog), messageOnly, 0xcc008000, { &latoBold, 11, 0.11f },
          { &mplus1Bold, 13, 0.11f }, juce::Justification::centred },
        { "large error", asMessageOnly (styleLargeErrorDialog), messageOnly, 0xccff003d, { &latoBold, 13, 0.1f },
          { &mplus1Medium, 15, 0.0f }, juce::Justification::verticallyCentred },
        { "small error", asMessageOnly (styleSmallErrorDialog), messageOnly, 0xccff003d, { &latoBold, 10, 0.1f },
          { &mplus1Medium, 12, 0.0f }, juce::Justification::centred },
        { "small error link", asVertical (styleSmallErrorLinkDialog), vertical, 0xccff003d, { &latoBold, 10, 0.1f },
          { &mplus1Medium, 12, 0.0f }, juce::Justification::centred },
        { "warning link", asVertical (styleWarningLinkDialog), vertical, 0xff000000, { &latoRegular, 13, 0.1f },
          { &mplus1Medium, 15, 0.0f }, juce::Justification::left },
        { "error link", asVertical (styleErrorLinkDialog), vertical, 0xff000000, { &latoRegular, 13, 0.1f },
          { &mplus1Medium, 15, 0.0f }, juce::Justification::left },
        { "compact error link", [] (auto& t, auto& d) { styleCompactErrorLinkDialog (t, dynamic_cast<DialogWithButtonHorizontal&> (d)); },
          [] { return std::make_unique<DialogWithButtonHorizontal>(); }, 0xff000000, { &latoBold, 12, 0.1f },
          { &mplus1Medium, 14, 0.0f }, juce::Justification::centred },
    };

    for (const auto& c : cases)
    {
        // German stands for a second language that uses the Latin font, so a routine that treats
        // everything but English as Japanese would fail.
        for (const auto language : { LanguageId::english, LanguageId::japanese, LanguageId::german })
        {
            SCOPED_TRACE (juce::String (c.routine) + ", language " + juce::String (language));
            auto dialog = c.make();
            dialog->setMessageText ("Some text");
            c.style (makeAppState (language), *dialog);

            const auto& expected = language == LanguageId::japanese ? c.japanese : c.latin;
            EXPECT_EQ (dialog->backgroundColour, juce::Colour (c.background));
            EXPECT_TRUE (fontIs (dialog->messageTextEditor.getFont(), *expected.face, expected.height, expected.kerning));
            EXPECT_EQ (textColourOf (dialog->messageTextEditor), juce::Colours::white);
            EXPECT_EQ (dialog->messageTextEditor.getJustificationType().getFlags(), c.justification);
        }
    }
}

TEST_F (StyleRoutines, ButtonStylesOfTheMessageDialogs)
{
    const auto appState = makeAppState (LanguageId::english);

    DialogMessagePrimaryAndSecondaryButton confirm;
    styleConfirmDialog (appState, confirm);
    // getInstance returns the one shared object of the class, so equal addresses prove which style
    // the button has, without looking at how it draws.
    EXPECT_EQ (&confirm.primaryButton.getLookAndFeel(), &ZORVATertiaryButtonLNF::getInstance (appState));
    EXPECT_EQ (&confirm.secondaryButton.getLookAndFeel(), &ZORVATertiaryButtonLNF::getInstance (appState));

    DialogWithButtonHorizontal compact;
    styleCompactErrorLinkDialog (appState, compact);
    EXPECT_EQ (&compact.linkButton.getLookAndFeel(), &ZORVALinkButtonUnderlineLNF::getInstance (appState));
}

TEST_F (StyleRoutines, RoundedLinkDialogColours)
{
    struct Case { const char* routine; void (*style) (const juce::ValueTree&, DialogVertical&); juce::uint32 outline, overlay; float thickness; };
    // The first row expects values that styleSmallErrorLinkDialog leaves untouched. The leading
    // byte of a colour is its alpha: 0x7f is 127 of 255, about 0.5, 0x4c is about 0.3 and 0xcc is
    // 0.8.
    const Case cases[] = {
        { "small error link keeps the constructor's", styleSmallErrorLinkDialog, 0xffffffff, 0x7fffffff, 0.8f },
        { "warning link", styleWarningLinkDialog, 0xffffb800, 0x4cffb800, 1.0f },
        { "error link", styleErrorLinkDialog, 0xccff003d, 0xccff003d, 1.0f },
    };

    for (const auto& c : cases)
    {
        DialogVertical dialog;
        c.style (makeAppState(), dialog);
        EXPECT_EQ (dialog.outlineColour, juce::Colour (c.outline)) << c.routine;
        EXPECT_EQ (dialog.overlayColour, juce::Colour (c.overlay)) << c.routine;
        EXPECT_EQ (dialog.outlineThickness, c.thickness) << c.routine;
        // A newly made state tree still leads to the same style object, because the object is kept
        // per class and not per state.
        EXPECT_EQ (&dialog.linkButton.getLookAndFeel(), &ZORVALinkButtonUnderlineLNF::getInstance (makeAppState())) << c.routine;
    }

    DialogWithButtonHorizontal compact;
    styleCompactErrorLinkDialog (makeAppState(), compact);
    EXPECT_EQ (compact.outlineColour, juce::Colour (0xccff003d));
    EXPECT_EQ (compact.overlayColour, juce::Colour (0xccff003d));
    EXPECT_EQ (compact.outlineThickness, 1.0f);
}

TEST_F (StyleRoutines, SmallErrorLinkDialogPaintsRedUnderTranslucentWhite)
{
    DialogVertical dialog;
    styleSmallErrorLinkDialog (makeAppState(), dialog);
    // The size puts the sampled pixel (50, 20) in the middle of the dialog, well away from the
    // outline and the rounded corners.
    dialog.setBounds (0, 0, 100, 40);

    juce::Image image (juce::Image::ARGB, 100, 40, true);
    juce::Graphics g (image);
    // Calling paint directly draws the dialog's own background without its child components, so
    // neither the text nor the link button can cover the sampled pixel.
    dialog.paint (g);

    // Red at 0.8, then white at 0.5 over it.
    const auto red = juce::Colour (0xccff003d);
    // The image starts transparent, so the result stays slightly see-through: an alpha of 0.8 with
    // 0.5 over it gives 1 - 0.2 * 0.5 = 0.9. The order of the two layers matters, as white under
    // red would give a redder pixel.
    const auto expected = red.overlaidWith (juce::Colour (0x7fffffff));
    EXPECT_TRUE (coloursMatch (image.getPixelAt (50, 20), expected.getARGB()));
}

TEST_F (StyleRoutines, UpdateDialogs)
{
    for (const auto language : { LanguageId::english, LanguageId::japanese })
    {
        SCOPED_TRACE (language);
        const auto appState = makeAppState (language);
        // Added to each Latin height below, so one set of expectations serves both languages; the
        // kerning is the same in both.
        const auto extra = language == LanguageId::japanese ? japaneseExtraHeight : 0.0f;
        const auto& bold = language == LanguageId::japanese ? mplus1Bold : latoBold;
        const auto& regular = language == LanguageId::japanese ? mplus1Medium : latoRegular;
        // Japanese has the same face for bold and black, so the two can be told apart only in the
        // English pass.
        const auto& black = language == LanguageId::japanese ? mplus1Bold : latoBlack;

        DialogForcedUpdate forced;
        styleForcedUpdateDialog (appState, forced);
        EXPECT_EQ (forced.backgroundColour, juce::Colour (0xccff003d));
        EXPECT_EQ (&forced.linkButton.getLookAndFeel(), &ZORVASecondaryButtonLNF::getInstance (appState));
        EXPECT_TRUE (fontIs (forced.titleTextEditor.getFont(), bold, 18 + extra, 0.05f));
        EXPECT_EQ (textColourOf (forced.titleTextEditor), juce::Colours::white);
        EXPECT_TRUE (fontIs (forced.messageTextEditor.getFont(), regular, 11 + extra, 0.02f));
        EXPECT_EQ (textColourOf (forced.messageTextEditor), juce::Colours::black);
        EXPECT_EQ (forced.titleTextEditor.getJustificationType().getFlags(), juce::Justification::centred);
        EXPECT_TRUE (fontIs (forced.progressStatusEditor.getFont(), regular, 11 + extra, 0.02f));
        EXPECT_FALSE (forced.progressMessageEditor.isMultiLine());
        EXPECT_EQ (forced.progressBar.findColour (juce::ProgressBar::foregroundColourId), juce::Colour (0xfff5dd5c));
        EXPECT_EQ (forced.progressBar.findColour (juce::ProgressBar::backgroundColourId), juce::Colours::black);

        DialogSoftwareUpdate banner ({});
        styleSoftwareUpdateDialog (appState, banner);
        EXPECT_EQ (banner.backgroundColour, juce::Colour (0x66000000));
        EXPECT_EQ (&banner.linkButton.getLookAndFeel(), &ZORVAAlertButtonLNF::getInstance (appState));
        EXPECT_EQ (&banner.releaseNotesButton.getLookAndFeel(), &ZORVALinkButtonUnderlineGreyLNF::getInstance (appState));
        EXPECT_EQ (&banner.versionLabel.getLookAndFeel(), &ZORVATextLNFLatoBoldWide11::getInstance (appState));
        EXPECT_TRUE (fontIs (banner.titleTextEditor.getFont(), bold, 11 + extra, 0.11f));
        EXPECT_TRUE (fontIs (banner.messageTextEditor.getFont(), regular, 10 + extra, 0.11f));
        EXPECT_TRUE (fontIs (banner.progressMessageEditor.getFont(), black, 10 + extra, 0.11f));
        EXPECT_EQ (textColourOf (banner.progressMessageEditor), juce::Colours::white);
        EXPECT_FALSE (banner.titleTextEditor.isMultiLine());

        DialogReleaseNotes notes;
        styleReleaseNotesDialog (appState, notes);
        EXPECT_EQ (notes.backgroundColour, juce::Colours::white);
        // This getInstance takes no state and returns a pointer, so it is compared without taking
        // an address.
        EXPECT_EQ (&notes.closeButton.getLookAndFeel(), CloseWindowButtonLNF::getInstance());
        EXPECT_EQ (&notes.primaryButton.getLookAndFeel(), &ZORVASecondaryButtonLNF::getInstance (appState));
        EXPECT_EQ (&notes.messageTextEditor.getLookAndFeel(), &ZORVAReleaseNotesLNF::getInstance (appState));
        EXPECT_EQ (notes.titleHeight, 25);
        EXPECT_EQ (notes.subTitleHeight, 15);
        EXPECT_EQ (notes.buttonRowHeight, 20.0f);
        EXPECT_EQ (notes.primaryButtonHeight, 20.0f);
        EXPECT_TRUE (fontIs (notes.titleTextEditor.getFont(), bold, 18 + extra, 0.05f));
        // The forced update's message has a kerning of 0.02, so sharing one message style between
        // the two dialogs would break this check.
        EXPECT_TRUE (fontIs (notes.messageTextEditor.getFont(), regular, 13 + extra, 0.05f)) << "not 0.02";
        EXPECT_TRUE (fontIs (notes.subTitleTextEditor.getFont(), bold, 12 + extra, 0.11f));
        EXPECT_EQ (textColourOf (notes.subTitleTextEditor), juce::Colour (0xff808080));
    }
}

TEST_F (StyleRoutines, ReleaseNotesTextIsSelectableButReadOnly)
{
    DialogReleaseNotes notes;
    styleReleaseNotesDialog (makeAppState(), notes);

    EXPECT_TRUE (notes.messageTextEditor.isReadOnly());
    EXPECT_TRUE (notes.subTitleTextEditor.isReadOnly());
    // Both start as false, so the check below passes only if the editor reports that it takes
    // clicks for itself and for its children. A read-only editor that ignored the mouse could not
    // be selected from.
    bool self = false, children = false;
    notes.messageTextEditor.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self && children) << "the notes can be selected and scrolled";
    EXPECT_TRUE (notes.messageTextEditor.isMultiLine());
    EXPECT_FALSE (notes.subTitleTextEditor.isMultiLine());
}

TEST_F (StyleRoutines, CallingARoutineTwiceIsLikeCallingItOnce)
{
    DialogForcedUpdate once, twice;
    // Both dialogs get the same bounds and text before any styling, so a difference at the end can
    // come only from the extra call. A routine that trimmed or shifted the current bounds, instead
    // of computing them afresh, would show up in the button or the progress bar.
    for (auto* dialog : { &once, &twice })
    {
        dialog->setBounds (forcedUpdateDialogBounds());
        dialog->setMessageText ("Update now");
    }

    const auto appState = makeAppState (LanguageId::german);
    styleForcedUpdateDialog (appState, once);
    styleForcedUpdateDialog (appState, twice);
    styleForcedUpdateDialog (appState, twice);

    EXPECT_EQ (once.messageTextEditor.getFont().toString(), twice.messageTextEditor.getFont().toString());
    EXPECT_EQ (once.linkButton.getBounds(), twice.linkButton.getBounds());
    EXPECT_EQ (once.progressBar.getBounds(), twice.progressBar.getBounds());
    EXPECT_EQ (once.backgroundColour, twice.backgroundColour);
}

TEST_F (StyleRoutines, ViewBaseDialogsStyledInOrder)
{
    const auto appState = makeAppState();
    DialogSoftwareUpdate banner ({});
    DialogForcedUpdate forced;
    // These two have the same type, so swapping them in the call would still compile. Their font
    // heights, 10 for small and 11 for message, are what reveals a swap.
    DialogMessageOnly small, message;
    DialogMessagePrimaryAndSecondaryButton confirm;
    styleViewBaseDialogs (appState, banner, forced, small, message, confirm);

    EXPECT_EQ (banner.backgroundColour, juce::Colour (0x66000000));
    EXPECT_EQ (forced.backgroundColour, juce::Colour (0xccff003d));
    EXPECT_TRUE (fontIs (small.messageTextEditor.getFont(), latoBold, 10, 0.1f));
    EXPECT_TRUE (fontIs (message.messageTextEditor.getFont(), latoBold, 11, 0.11f));
    EXPECT_EQ (&confirm.primaryButton.getLookAndFeel(), &ZORVATertiaryButtonLNF::getInstance (appState));
}

TEST_F (StyleRoutines, QRWindowStyles)
{
    // A stand-alone window with just the members that styleQRWindow uses. The type is local to
    // this test, so the routine must find the members by name, and renaming one here breaks the
    // build.
    struct Window : juce::Component
    {
        juce::ImageComponent qrImage;
        juce::TextButton helpGeneralButton, helpSubmitButton, nextButton, webAppButton, closeButton;
        juce::TextEditor infoTextEditor, statusEditor;
        juce::Label headlineLabel;
        int layouts = 0;
        void resized() override { ++layouts; }
        // The destructor body runs before the members are destroyed, so the children are still
        // valid here. Clearing the look makes them let go of the shared style objects, which JUCE
        // expects to have no users left when they are deleted.
        ~Window() override
        {
            for (auto* child : std::initializer_list<juce::Component*> { &helpGeneralButton, &helpSubmitButton, &nextButton,
                                                                          &webAppButton, &closeButton, &infoTextEditor,
                                                                          &statusEditor, &headlineLabel })
                child->setLookAndFeel (nullptr);
        }
    } window;

    const auto appState = makeAppState (LanguageId::japanese);
    styleQRWindow (appState, window);

    EXPECT_EQ (window.qrImage.getImagePlacement().getFlags(), juce::RectanglePlacement::yTop);
    EXPECT_EQ (&window.helpGeneralButton.getLookAndFeel(), &ZORVALinkButtonBlueLNF::getInstance (appState));
    EXPECT_EQ (&window.nextButton.getLookAndFeel(), &ZORVADialogButtonLNF::getInstance (appState));
    EXPECT_EQ (&window.webAppButton.getLookAndFeel(), &ZORVASecondaryButtonLNF::getInstance (appState));
    EXPECT_EQ (&window.closeButton.getLookAndFeel(), &ZORVADialogCloseButtonLNF::getInstance());
    EXPECT_EQ (&window.infoTextEditor.getLookAndFeel(), &ZORVATextEditorLNF::getInstance (appState));
    // styleQRInfoEditor on its own leaves the editor centred, as its row in the text editor table
    // shows. The window routine therefore has to set left after calling it; the other order would
    // lose the setting.
    EXPECT_EQ (window.infoTextEditor.getJustificationType().getFlags(), juce::Justification::left) << "after the centring";
    // The QR info style is 11 high in Latin, and the Japanese state makes it 13.
    EXPECT_TRUE (fontIs (window.infoTextEditor.getFont(), mplus1Bold, 13, 0.0f));
    EXPECT_TRUE (fontIs (window.statusEditor.getFont(), mplus1Medium, 13, 0.11f));
    EXPECT_EQ (textColourOf (window.statusEditor), juce::Colour (0xff5da4c0));
    EXPECT_EQ (&window.headlineLabel.getLookAndFeel(), &ZORVATextLNFDialogHeadline::getInstance (appState));
    EXPECT_EQ (window.headlineLabel.getJustificationType().getFlags(), juce::Justification::left);
    // The test gives the window no size of its own, so the one resized() call comes from the
    // routine.
    EXPECT_EQ (window.layouts, 1);
}

TEST_F (StyleRoutines, TextEditorRoutinesFontsAndColours)
{
    struct Case
    {
        const char* routine;
        std::function<void (juce::TextEditor&, const juce::ValueTree&)> style;
        FontSpec latin;
        // Only the face is given for Japanese, because the height follows from the Latin one and
        // the kerning stays the same, unlike in some of the message dialogs.
        const Face* japaneseFace;
        juce::uint32 text, background;
        int justification;
    };

    // A background of 0x00ffffff has an alpha of 0, so it is fully transparent, while the two
    // entry fields are opaque black. The first row needs a lambda because its routine takes a
    // height as a third argument. QR status expects horizontallyCentred alone, which is a
    // different flag value from centred.
    const Case cases[] = {
        { "entry", [] (auto& e, auto& t) { styleEntryEditor (e, t, 30); }, { &latoRegular, 14, 0 }, &mplus1Medium, 0xffffffff, 0xff000000, juce::Justification::centred },
        { "name", styleNameEditor, { &latoRegular, 14, 0 }, &mplus1Medium, 0xffffffff, 0xff000000, juce::Justification::left },
        { "QR info", styleQRInfoEditor, { &latoBold, 11, 0 }, &mplus1Bold, 0xff000000, 0x00ffffff, juce::Justification::centred },
        { "QR status", styleQRStatusEditor, { &latoRegular, 11, 0.11f }, &mplus1Medium, 0xff5da4c0, 0x00ffffff, juce::Justification::horizontallyCentred },
        { "info bold 17", styleInfoEditorBold17, { &latoBold, 17, 0.1f }, &mplus1Bold, 0xffffffff, 0x00ffffff, juce::Justification::left },
        { "headline", styleHeadlineEditor, { &latoBlack, 22, 0.11f }, &mplus1Bold, 0xffffffff, 0x00ffffff, juce::Justification::left },
        { "info bold 10", styleInfoEditorBold10, { &latoBold, 10, 0.1f }, &mplus1Bold, 0xffffffff, 0x00ffffff, juce::Justification::left },
        { "info regular 12", styleInfoEditorRegular12, { &latoRegular, 12, 0.1f }, &mplus1Medium, 0xffffffff, 0x00ffffff, juce::Justification::left },
        { "info bold 12", styleInfoEditorBold12, { &latoBold, 12, 0.1f }, &mplus1Bold, 0xffffffff, 0x00ffffff, juce::Justification::left },
        { "release notes", styleReleaseNotesMessageEditor, { &latoRegular, 13, 0.05f }, &mplus1Medium, 0xff000000, 0x00ffffff, juce::Justification::left },
        { "release-notes sub-title", styleReleaseNotesSubTitleEditor, { &latoBold, 12, 0.11f }, &mplus1Bold, 0xff808080, 0x00ffffff, juce::Justification::left },
    };

    for (const auto& c : cases)
    {
        for (const auto language : { LanguageId::english, LanguageId::japanese })
        {
            SCOPED_TRACE (juce::String (c.routine) + ", language " + juce::String (language));
            juce::TextEditor editor;
            editor.setText ("Text", false);
            c.style (editor, makeAppState (language));

            const auto japanese = language == LanguageId::japanese;
            // For QR status this means latoRegular at 11 in English, and mplus1Medium at 11 plus
            // the extra height in Japanese, with a kerning of 0.11 both times.
            EXPECT_TRUE (fontIs (editor.getFont(), japanese ? *c.japaneseFace : *c.latin.face,
                                 c.latin.height + (japanese ? japaneseExtraHeight : 0.0f), c.latin.kerning));
            EXPECT_EQ (textColourOf (editor), juce::Colour (c.text));
            EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId), juce::Colour (c.background));
            EXPECT_EQ (editor.getJustificationType().getFlags(), c.justification);
        }
    }
}

TEST_F (StyleRoutines, EntryEditorsOutlineAndAdaptiveHeight)
{
    const auto appState = makeAppState();
    juce::TextEditor editor;
    // The font height depends on whether the editor holds text at the moment of the call, so the
    // empty case has to be styled and checked before any text goes in.
    styleAdaptiveEntryEditor (editor, appState, 40);
    EXPECT_EQ (editor.getFont().getHeight(), 9.7f) << "empty";
    EXPECT_FALSE (editor.isReadOnly());
    EXPECT_EQ (editor.findColour (juce::TextEditor::outlineColourId), juce::Colour (0xff8b7245));
    EXPECT_EQ (editor.findColour (juce::TextEditor::focusedOutlineColourId).getAlpha(), 0);
    EXPECT_EQ (editor.findColour (juce::CaretComponent::caretColourId), juce::Colours::white);

    editor.setText ("Gamma", false);
    // Setting the text does not restyle the editor by itself, so the routine is called again to
    // pick the larger font.
    styleAdaptiveEntryEditor (editor, appState, 40);
    EXPECT_EQ (editor.getFont().getHeight(), 14.0f) << "with text";
    // The integer division comes first and drops the remainder: with a text height of 17, 40 / 17
    // is 2 and the border is 6, whereas multiplying first would give 7. The test on the height
    // avoids dividing by zero.
    const auto border = editor.getTextHeight() > 0 ? 40 / editor.getTextHeight() * 3 : 0;
    EXPECT_EQ (editor.getBorder(), juce::BorderSize<int> (border));
}

TEST_F (StyleRoutines, HeadlineMarker)
{
    struct Case { juce::Rectangle<int> headline, marker; };
    // The marker starts at x = 0 whatever the label's own x, here 40, and keeps its size of 23 by
    // 14. The odd height checks the rounding: a label one pixel shorter, 29 instead of 30, moves
    // the marker up a whole pixel, from 113 to 112.
    for (const auto& c : { Case { { 40, 100, 300, 30 }, { 0, 113, 23, 14 } }, Case { { 40, 100, 300, 29 }, { 0, 112, 23, 14 } } })
    {
        juce::Label headline;
        headline.setBounds (c.headline);
        EXPECT_EQ (getHeadlineMarkerBounds (headline.getBounds()), c.marker);

        juce::Image image (juce::Image::ARGB, 60, 160, true);
        juce::Graphics g (image);
        paintHeadlineMarker (g, headline);
        EXPECT_EQ (image.getPixelAt (c.marker.getX(), c.marker.getY()), juce::Colours::white);
        // getRight and getBottom lie just outside the rectangle, so the last filled pixel is one
        // less: x = 22 and y = 126 for the first case. The two checks after this one look just
        // past the right edge and just above the top, where the image must still be transparent.
        EXPECT_EQ (image.getPixelAt (c.marker.getRight() - 1, c.marker.getBottom() - 1), juce::Colours::white);
        EXPECT_EQ (image.getPixelAt (c.marker.getRight(), c.marker.getY()).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (c.marker.getX(), c.marker.getY() - 1).getAlpha(), 0);
    }
}

TEST_F (StyleRoutines, SuccessBackgroundIllustrationPerLanguage)
{
    // The illustrations are part of the skin images, so they have to be loaded before the first
    // render.
    loadSkinImages();
    const auto render = [] (int language)
    {
        juce::Image image (juce::Image::RGB, 720, 512, true);
        juce::Graphics g (image);
        paintSuccessBackground (makeAppState (language), g, image.getBounds().toFloat());
        return image;
    };
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        // Compares a grid of every seventh pixel, 59 rows by 45 columns, which is 2655 points
        // instead of the whole image. The bounds limit it to the part from x = 355 and y = 67, so
        // a difference elsewhere goes unnoticed.
        for (int y = 67; y < 474; y += 7)
            for (int x = 355; x < 670; x += 7)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    const auto english = render (LanguageId::english);
    // Spanish and the raw keys share the English illustration, while each language in the loop
    // below must differ from it.
    EXPECT_TRUE (same (render (LanguageId::spanish), english));
    EXPECT_TRUE (same (render (LanguageId::rawKeys), english));
    for (const auto language : { LanguageId::japanese, LanguageId::german, LanguageId::french })
        EXPECT_FALSE (same (render (language), english)) << language;
}

TEST_F (StyleRoutines, ThePageScreensBackgroundIsThePictureAsDrawnBeforeAtEveryScaleRenderedOnce)
{
    struct Case
    {
        const char* name;
        float scale;
        juce::Rectangle<float> area;
    };
    // 1.25 is there as a scale that is not whole: 720 by 512 becomes 900 by 640 pixels. The moved
    // area checks that the position is respected and that it does not change the size of the
    // rendered picture.
    const Case cases[] = {
        { "the window on a display at 1", 1.0f, { 0.0f, 0.0f, 720.0f, 512.0f } },
        { "at 2", 2.0f, { 0.0f, 0.0f, 720.0f, 512.0f } },
        { "at 1.25", 1.25f, { 0.0f, 0.0f, 720.0f, 512.0f } },
        { "moved in its parent", 1.0f, { 10.0f, 20.0f, 720.0f, 512.0f } },
    };

    // What the screen drew before: the full-size picture stretched over the area, on black.
    const auto paintWith = [] (float scale, juce::Rectangle<float> area, auto&& paint)
    {
        // The image reaches from the origin to the area's far corner, so an offset fits as well:
        // the moved case gives 730 by 532 pixels, and scale 2 gives 1440 by 1024.
        const auto size = (area.getBottomRight() * scale).roundToInt();
        juce::Image image (juce::Image::RGB, size.x, size.y, true);
        juce::Graphics g (image);
        // The scale goes on the context, as on a display with that scale, so the paint code keeps
        // working in unscaled coordinates.
        g.addTransform (juce::AffineTransform::scale (scale));
        paint (g);
        return image;
    };
    // Counts the differences instead of stopping at the first, so a failure shows how large it is.
    // The loops take their limits from a, so both images need the same size, which the same scale
    // and area ensure.
    const auto differingPixels = [] (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    };

    for (const auto& c : cases)
    {
        // Loading again for each case starts with nothing decoded, so the count of 1 below belongs
        // to this scale alone.
        loadSkinImages();
        const auto& background = getSkinImages().webViewBackground;
        const auto drawn = paintWith (c.scale, c.area, [&] (juce::Graphics& g) { paintWebViewBackground (g, c.area); });
        // The result is dropped: this second paint is there to show that the decode count does not
        // rise.
        paintWith (c.scale, c.area, [&] (juce::Graphics& g) { paintWebViewBackground (g, c.area); });
        EXPECT_EQ (background.getDecodeCount(), 1) << c.name << ": a second paint decodes nothing";
        EXPECT_FALSE (background.isDecoded()) << c.name << ": only the rendered pixels are kept";
        // Asks for the exact pixel size the paint should have used, such as 900 by 640 at 1.25.
        // Had the paint kept another size, this request would need a further decode and the count
        // would go up.
        background.getRenderedAt (juce::roundToInt (720.0f * c.scale), juce::roundToInt (512.0f * c.scale));
        EXPECT_EQ (background.getDecodeCount(), 1) << c.name << ": held at the pixels the area covers";

        // Comes after the decode checks because get() asks for the full-size picture, which those
        // checks require not to be held.
        const auto before = paintWith (c.scale, c.area, [&] (juce::Graphics& g)
        {
            g.fillAll (juce::Colours::black);
            background.get()->drawWithin (g, c.area, juce::RectanglePlacement::stretchToFit, 1.0f);
        });
        EXPECT_EQ (differingPixels (drawn, before), 0) << c.name;
    }
}

TEST_F (StyleRoutines, BackgroundsFillBlackWithoutPictures)
{
    releaseSkinImages();
    // Starts fully transparent, so an opaque black pixel after the first paint has to come from
    // the fill.
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    paintSettingsBackground (g, image.getBounds().toFloat());
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colours::black);
    paintWebViewBackground (g, image.getBounds().toFloat());
    EXPECT_EQ (image.getPixelAt (3, 3), juce::Colours::black);
}
