/*
 * Checks where the dialogs place their children, how those children start out, how clicks and
 * links are handled and what the dialogs paint. Layout cases fix the width of button and label
 * texts with MeasuredTextLNF, so that the expected rectangles don't depend on the fonts installed,
 * and then pass a map of child names to expectLayout, which runs the layout and compares the
 * bounds. Rectangles are in the dialog's own coordinates. A style put on a child is taken off
 * again before the case ends. The later cases call handlers and paint directly, without a window
 * on screen.
 */
#include "localisation/Localisation.h"
#include "state/AppKeys.h"
#include "state/AppState.h"
#include "ui/dialogs/DialogForcedUpdate.h"
#include "ui/dialogs/DialogMessageAndButton.h"
#include "ui/dialogs/DialogMessageOnly.h"
#include "ui/dialogs/DialogMessagePrimaryAndSecondaryButton.h"
#include "ui/dialogs/DialogReleaseNotes.h"
#include "ui/dialogs/DialogSoftwareUpdate.h"
#include "ui/dialogs/DialogTitleMessageAndButton.h"
#include "ui/dialogs/DialogVertical.h"
#include "ui/dialogs/DialogWithButtonHorizontal.h"
#include "ui/skin/SkinFontFactory.h"

#include "MeasuredTextLNF.h"
#include "StyleTestSupport.h"
#include "UiTestSupport.h"

#include <functional>
#include <map>

using namespace tessary;
using tessary::test::MeasuredTextLNF;
using tessary::test::setMeasuredText;

namespace
{
using Rect = juce::Rectangle<int>;

/** Every child of a dialog by its member name. */
std::map<std::string, juce::Component*> childrenOf (DialogComponent& d)
{
    // These names are the keys of the expected maps. Children that only one dialog type has, such
    // as the version label of the update banner, are passed to expectLayout separately.
    return { { "title", &d.titleTextEditor },       { "subTitle", &d.subTitleTextEditor },
             { "message", &d.messageTextEditor },   { "progressMessage", &d.progressMessageEditor },
             { "progressStatus", &d.progressStatusEditor }, { "link", &d.linkButton },
             { "close", &d.closeButton },           { "primary", &d.primaryButton },
             { "secondary", &d.secondaryButton },   { "progressBar", &d.progressBar } };
}

/** Lays the dialog out at `size` and compares every child with `expected`; children not named there must
    keep empty bounds. */
void expectLayout (DialogComponent& dialog, Rect size, const std::map<std::string, Rect>& expected,
                   std::map<std::string, juce::Component*> extraChildren = {})
{
    // setBounds calls resized only when the size changes, so the explicit call is needed when a
    // case lays out the same dialog twice at one size with different texts.
    dialog.setBounds (size);
    dialog.resized();

    auto children = childrenOf (dialog);
    // insert keeps existing entries, so an extra child needs a name that childrenOf doesn't use
    // already.
    children.insert (extraChildren.begin(), extraChildren.end());

    // The loop runs over the children and not over the expected map, so an expected rectangle
    // takes effect only if its key is spelt exactly like a child's name.
    for (const auto& [name, child] : children)
    {
        const auto found = expected.find (name);
        if (found != expected.end())
            EXPECT_EQ (child->getBounds(), found->second) << name;
        else
            EXPECT_TRUE (child->getBounds().isEmpty()) << name << " " << child->getBounds().toString();
    }
}

class DialogLayout : public tessary::test::UiTest
{
protected:
    // Being fixture members, these outlive the dialogs created in the test bodies. There is one
    // per text, because a single case may need a different width for each of its buttons and its
    // label.
    MeasuredTextLNF linkLNF, primaryLNF, secondaryLNF, notesLNF, versionLNF;
};
} // namespace

TEST_F (DialogLayout, MessageOnlyTakesAllButAFivePixelMargin)
{
    DialogMessageOnly dialog;
    expectLayout (dialog, { 0, 0, 500, 60 }, { { "message", { 5, 5, 490, 50 } } });
}

TEST_F (DialogLayout, MessageAndButtonCentresTheLinkUnderTwoThirdsOfMessage)
{
    DialogMessageAndButton dialog;
    setMeasuredText (dialog.linkButton, linkLNF, "More", 60);
    // Inside the margin of 5 there are 80 pixels of height: the message takes 52 and the link the
    // remaining 28. The link is centred at (300 - 60) / 2 = 120.
    expectLayout (dialog, { 0, 0, 300, 90 }, { { "message", { 5, 5, 290, 52 } }, { "link", { 120, 57, 60, 28 } } });
    dialog.linkButton.setLookAndFeel (nullptr);
}

TEST_F (DialogLayout, VerticalPutsTheLinkInAFifteenPixelRowAtTheBottom)
{
    struct Case { int linkWidth; Rect link; };
    // The link keeps its text width of 50, but a text of 20 is raised to the minimum width of 35.
    // It starts directly below the message, at 4 + 32 = 36.
    for (const auto& c : { Case { 50, { 9, 36, 50, 15 } }, Case { 20, { 9, 36, 35, 15 } } })
    {
        DialogVertical dialog;
        setMeasuredText (dialog.linkButton, linkLNF, "More Info", c.linkWidth);
        expectLayout (dialog, { 0, 0, 500, 60 }, { { "message", { 4, 4, 492, 32 } }, { "link", c.link } });
        dialog.linkButton.setLookAndFeel (nullptr);
    }
}

TEST_F (DialogLayout, HorizontalCentresTheLinkUnderAOneLineMessage)
{
    struct Case { int linkWidth; Rect link; };
    // The link's x is half the content width of 392 less half its own width: 196 - 50 = 146. The
    // text of 10 is raised to 35, and with whole-number halves that gives 196 - 17 = 179. Its y is
    // the margin, the message row and a gap: 4 + 20 + 5 = 29.
    for (const auto& c : { Case { 100, { 146, 29, 100, 40 } }, Case { 10, { 179, 29, 35, 40 } } })
    {
        DialogWithButtonHorizontal dialog;
        setMeasuredText (dialog.linkButton, linkLNF, "Refresh", c.linkWidth);
        // A small font, so that the line with the editor's border and indent fits the least row of 20.
        dialog.messageTextEditor.setFont (juce::Font (10.0f));
        dialog.setMessageText ("Please refresh.");
        expectLayout (dialog, { 0, 0, 400, 80 }, { { "message", { 4, 4, 392, 20 } }, { "link", c.link } });
        dialog.linkButton.setLookAndFeel (nullptr);
    }
}

TEST_F (DialogLayout, HorizontalGivesAWrappingMessageTheLinesItNeeds)
{
    DialogWithButtonHorizontal dialog;
    setMeasuredText (dialog.linkButton, linkLNF, "Refresh", 60);
    dialog.messageTextEditor.setFont (juce::Font (12.0f));
    dialog.setMessageText ("This profile could not be selected. Please refresh your profiles and try again, "
                           "or contact support with the support id shown here.");
    // The width has to be set before anything is measured, since it decides where the message
    // wraps. The height of 50 is only provisional and is replaced below by the needed one.
    dialog.setBounds (0, 0, 200, 50);
    const auto lines = dialog.messageTextEditor.getTextHeight();
    // Stops the case if the text fits a short row, as the sums below would then not exercise the
    // wrapping.
    ASSERT_GT (lines, 2 * DialogWithButtonHorizontal::minimumMessageHeight) << "wraps to three lines or more";

    // The editor draws its lines below its border and its top indent.
    const auto& editor = dialog.messageTextEditor;
    const auto row = lines + editor.getBorder().getTopAndBottom() + editor.getTopIndent();
    // From top to bottom: margin 4, message row, gap 5, link 20, gap 5, margin 4.
    EXPECT_EQ (dialog.getNeededHeight(), 4 + row + 5 + 20 + 5 + 4);

    // Applying the needed height must give the message its full row, with the link 5 pixels below
    // it. The link's x is 192 / 2 - 60 / 2 = 66.
    dialog.setSize (200, dialog.getNeededHeight());
    EXPECT_EQ (dialog.messageTextEditor.getBounds(), Rect (4, 4, 192, row));
    EXPECT_EQ (dialog.linkButton.getBounds(), Rect (66, 4 + row + 5, 60, 20));
    dialog.linkButton.setLookAndFeel (nullptr);
}

TEST_F (DialogLayout, TitleMessageAndButtonWithAndWithoutTitle)
{
    DialogTitleMessageAndButton dialog;
    setMeasuredText (dialog.linkButton, linkLNF, "Update", 80);

    dialog.setTitleText ("Title");
    // The link starts 5 pixels to the right of the texts: 5 + 297 + 5 = 307.
    expectLayout (dialog, { 0, 0, 400, 100 },
                  { { "title", { 5, 5, 297, 30 } }, { "message", { 5, 40, 297, 55 } }, { "link", { 307, 33, 80, 25 } } });

    dialog.setTitleText ({});
    // expectLayout wants empty bounds for a child that isn't named, so the rectangle left by the
    // first layout has to be cleared by hand.
    dialog.titleTextEditor.setBounds ({});
    // Without a title the message starts at y 33, level with the link, and the link itself doesn't
    // move.
    expectLayout (dialog, { 0, 0, 400, 100 }, { { "message", { 10, 33, 297, 90 } }, { "link", { 307, 33, 80, 25 } } });
    dialog.linkButton.setLookAndFeel (nullptr);
}

TEST_F (DialogLayout, ForcedUpdateRunsTheBarBetweenTheProgressTexts)
{
    DialogForcedUpdate dialog;
    // The link ends up 80 wide and centred on the title's width: 431 / 2 = 215, less 40, is 175.
    setMeasuredText (dialog.linkButton, linkLNF, "Update Now", 60);

    // An empty progress message is 10 wide at x 49; the bar starts 2 pixels after it, 5 high at y 90.
    expectLayout (dialog, { 0, 0, 437, 147 },
                  { { "title", { 3, 8, 431, 45 } }, { "message", { 3, 63, 431, 27 } }, { "link", { 175, 95, 80, 20 } },
                    { "progressMessage", { 49, 82, 10, 40 } }, { "progressStatus", { 359, 82, 40, 40 } },
                    { "progressBar", { 61, 90, 295, 5 } } });

    // Passing false sends no change message, so nothing is expected to lay the dialog out until
    // the resized call below.
    dialog.progressMessageEditor.setText ("Downloading", false);
    const auto textWidth = dialog.progressMessageEditor.getFont().getStringWidth ("Downloading");
    dialog.resized();
    EXPECT_EQ (dialog.progressMessageEditor.getBounds(), Rect (49, 82, textWidth + 10, 40));
    // The bar follows the message: it starts 2 pixels after the message's right edge, 49 +
    // textWidth + 10, and ends 3 pixels before the status at 359. With the empty message above
    // that was 61 to 356.
    EXPECT_EQ (dialog.progressBar.getBounds(), Rect (49 + textWidth + 12, 90, 359 - (49 + textWidth + 10) - 5, 5));
    dialog.linkButton.setLookAndFeel (nullptr);
}

TEST_F (DialogLayout, TwoButtonQuestionKeepsATenPixelGapAroundTheCentre)
{
    // The two numbers are text widths; a button is three times its text wide, but at least 80. In
    // both rows the primary button's right edge stays at 332, so a wider primary grows to the left
    // and pushes the secondary along, keeping the 10 pixels between them.
    struct Case { const char* name; int primaryText, secondaryText; Rect primary, secondary; };
    const Case cases[] = {
        // Texts of 20 pixels: 20 × 3 is below the minimum of 80; c = 247.
        { "equal widths", 20, 20, { 252, 35, 80, 20 }, { 162, 35, 80, 20 } },
        // A primary of 90 and a secondary of 80: primary c − 5 to c + 85, secondary c − 95 to c − 15.
        { "wider primary", 30, 20, { 242, 35, 90, 20 }, { 152, 35, 80, 20 } },
    };

    for (const auto& c : cases)
    {
        DialogMessagePrimaryAndSecondaryButton dialog;
        setMeasuredText (dialog.primaryButton, primaryLNF, "YES", c.primaryText);
        setMeasuredText (dialog.secondaryButton, secondaryLNF, "NO", c.secondaryText);
        // The comparisons happen inside expectLayout, so a failure there wouldn't otherwise say
        // which row it came from.
        SCOPED_TRACE (c.name);
        expectLayout (dialog, { 0, 0, 500, 60 },
                      { { "message", { 5, 5, 490, 20 } }, { "primary", c.primary }, { "secondary", c.secondary } });
        dialog.primaryButton.setLookAndFeel (nullptr);
        dialog.secondaryButton.setLookAndFeel (nullptr);
    }
}

TEST_F (DialogLayout, SoftwareUpdateBannerGivesTheReleaseNotesWhatTheVersionLeaves)
{
    // The version label is its text and its borders (5 a side) wide. The notes keep their whole text while
    // the banner has room for it beside the version, 10 pixels apart.
    struct Case { int versionWidth; Rect notes; };
    // The notes' right edge stays at 648, level with the link's. At a version width of 194 the
    // label ends at 13 + 204 = 217, far from the notes at 548; only the widest version makes them
    // shrink.
    const Case cases[] = {
        { 60, { 548, 32, 100, 20 } },
        { 194, { 548, 32, 100, 20 } },
        { 520, { 553, 32, 95, 20 } }, // the room left: 648 - (13 + 530) - 10
    };

    for (const auto& c : cases)
    {
        DialogSoftwareUpdate dialog ("softwareUpdateDialog");
        setMeasuredText (dialog.linkButton, linkLNF, "UPDATE", 100);
        setMeasuredText (dialog.releaseNotesButton, notesLNF, "View Release Notes >>", 100);
        dialog.versionLabel.setText ("v2.4.0.0", juce::dontSendNotification);
        // The label gets its measured width through the style itself, as setMeasuredText is used
        // for buttons here.
        versionLNF.makeTextMeasure ("v2.4.0.0", c.versionWidth);
        dialog.versionLabel.setLookAndFeel (&versionLNF);

        SCOPED_TRACE (c.versionWidth);
        // The banner sits at (30, 5) in its parent, and the children's positions must not include
        // that offset. The title fills the space left of the link, 13 to 526. The bar follows the
        // same rule as in the forced update: it starts at 5 + 10 + 2 = 17 and ends 3 pixels before
        // the status, at 620.
        expectLayout (dialog, { 30, 5, 661, 54 },
                      { { "link", { 526, 8, 122, 20 } }, { "title", { 13, 8, 513, 20 } },
                        { "progressMessage", { 5, 17, 10, 40 } }, { "progressStatus", { 623, 17, 40, 40 } },
                        { "progressBar", { 17, 25, 603, 5 } }, { "version", { 13, 32, c.versionWidth + 10, 20 } },
                        { "notes", c.notes } },
                      { { "version", &dialog.versionLabel }, { "notes", &dialog.releaseNotesButton } });

        for (auto* button : { &dialog.linkButton, &dialog.releaseNotesButton })
            button->setLookAndFeel (nullptr);
        dialog.versionLabel.setLookAndFeel (nullptr);
    }
}

TEST_F (DialogLayout, AnEditorsTextIsMeasuredAsGivenNotAsCutIntoLines)
{
    // The update banner's Japanese headline, one run without spaces, in an editor narrower than it: the line
    // breaks that layout puts in have a width of their own in the Japanese font.
    const juce::String headline = juce::CharPointer_UTF8 ("\xe6\x96\xb0\xe3\x81\x97\xe3\x81\x84\xe3\x83\x90\xe3\x83\xbc"
                                                          "\xe3\x82\xb8\xe3\x83\xa7\xe3\x83\xb3\xe3\x81\x8c\xe3\x81\x82"
                                                          "\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x99"); // 新しいバージョンがあります
    const auto font = makeSkinBoldFont (12.0f, 0.0f, LanguageId::japanese);
    DialogSoftwareUpdate banner ("banner");
    banner.setTitleText (headline);
    banner.setTitleFont (font, juce::Colours::white);
    // Far narrower than the headline, so that the editor has to break it.
    banner.titleTextEditor.setSize (60, 40);
    // A precondition: if the editor's own text still equalled the headline, the width check below
    // couldn't tell the two ways of measuring apart.
    ASSERT_NE (banner.titleTextEditor.getText(), headline) << "cut into lines";

    EXPECT_EQ (DialogComponent::getTextWidth (banner.titleTextEditor), font.getStringWidth (headline));
    // getHeldText gives back the string as it was set, whereas getText includes the line breaks.
    EXPECT_EQ (banner.titleTextEditor.getHeldText(), headline);
}

TEST_F (DialogLayout, ReleaseNotesWithTheStyleSizes)
{
    DialogReleaseNotes dialog;
    // The sizes are set before the layout, which reads them. Downwards they add up with gaps of 3:
    // the subtitle is at 6 + 25 + 3 = 34 and the message at 34 + 15 + 3 = 52. The message ends at
    // 201, 5 above the button row.
    dialog.titleHeight = 25;
    dialog.subTitleHeight = 15;
    dialog.primaryButtonWidth = dialog.secondaryButtonWidth = 80;
    dialog.buttonRowHeight = dialog.primaryButtonHeight = 20.0f;

    // The close button is a 10-pixel column of the title row, 10 pixels in from the content's right edge;
    // the primary button ends buttonGap before the content's width.
    expectLayout (dialog, { 0, 0, 457, 232 },
                  { { "secondary", { 275, 206, 80, 20 } }, { "primary", { 365, 206, 80, 20 } },
                    { "close", { 436, 6, 10, 25 } }, { "title", { 11, 6, 435, 25 } },
                    { "subTitle", { 11, 34, 455, 15 } }, { "message", { 11, 52, 444, 149 } } });
}

TEST_F (DialogLayout, ChildrenAndTheirInitialState)
{
    DialogReleaseNotes dialog;
    const auto editors = { &dialog.titleTextEditor, &dialog.subTitleTextEditor, &dialog.messageTextEditor,
                           &dialog.progressMessageEditor, &dialog.progressStatusEditor };

    for (auto* editor : editors)
    {
        EXPECT_TRUE (editor->isReadOnly()) << editor->getName();
        EXPECT_TRUE (editor->isMultiLine()) << editor->getName();
        EXPECT_FALSE (editor->isCaretVisible()) << editor->getName();
        EXPECT_FALSE (editor->isPopupMenuEnabled()) << editor->getName();
        // Both flags start as true, so the check passes only if the editor really reports false
        // for itself and for its children.
        bool self = true, children = true;
        editor->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children) << editor->getName();
        // The editors use the style object that belongs to their own dialog.
        EXPECT_EQ (&editor->getLookAndFeel(), &dialog.editorLNF) << editor->getName();
    }

    EXPECT_FALSE (dialog.progressBar.isVisible());
    EXPECT_FALSE (dialog.progressMessageEditor.isVisible());
    EXPECT_FALSE (dialog.progressStatusEditor.isVisible());
    EXPECT_TRUE (dialog.closeButton.isVisible());
    EXPECT_EQ (dialog.getName(), juce::String());
    EXPECT_EQ (dialog.backgroundColour, juce::Colour (0xff000000));
    EXPECT_NE (dialog.getCachedComponentImage(), nullptr) << "draws through a cached image";

    // Later children lie above earlier ones: the message editor above the close button.
    EXPECT_GT (dialog.getIndexOfChildComponent (&dialog.messageTextEditor),
               dialog.getIndexOfChildComponent (&dialog.closeButton));

    DialogSoftwareUpdate banner ("banner");
    EXPECT_EQ (banner.getName(), "banner");
    // The start values are the opposite of what is expected, so neither check can pass by leaving
    // a flag untouched. The label itself lets clicks through, while any children it has could
    // still take them.
    bool self = true, children = false;
    banner.versionLabel.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
}

TEST_F (DialogLayout, PressesOnAnyTextReachTheTopLevelComponent)
{
    // Stands in for the top-level window and counts what reaches it. It is declared before the
    // dialog, so the dialog, its child, is destroyed first.
    struct Window : juce::Component
    {
        int presses = 0, drags = 0, releases = 0;
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
        void mouseDrag (const juce::MouseEvent&) override { ++drags; }
        void mouseUp (const juce::MouseEvent&) override { ++releases; }
    } window;

    DialogMessageOnly dialog;
    window.addAndMakeVisible (dialog);
    window.setBounds (0, 0, 720, 512);
    dialog.setBounds (85, 90, 550, 45);

    // The editor takes no click: the press at its place belongs to the dialog, which hands it on.
    EXPECT_EQ (dialog.getComponentAt (dialog.messageTextEditor.getBounds().getCentre()), &dialog);

    // A hand-made event with the dialog as its component. The handlers are called directly below,
    // so neither a real mouse nor a native window is needed.
    const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                         0.0f, 0.0f, &dialog, &dialog, juce::Time(), {}, juce::Time(), 1, false);
    dialog.mouseDown (event);
    dialog.mouseDrag (event);
    dialog.mouseUp (event);
    EXPECT_EQ (window.presses, 1);
    EXPECT_EQ (window.drags, 1);
    EXPECT_EQ (window.releases, 1);

    // A dialog that is its own top-level component forwards nothing (and does not recurse).
    DialogMessageOnly alone;
    // With no parent the top-level component is the dialog itself, so forwarding would call the
    // same handler again without end. Returning from this call is the whole check.
    alone.mouseDown (event);
}

TEST_F (DialogLayout, TextsAndFonts)
{
    DialogMessageOnly dialog;
    dialog.setMessageText ("Hello there");
    dialog.setTitleText ("Title");
    const juce::Font font (17.0f);
    dialog.setMessageFont (font, juce::Colour (0xff123456));
    // The progress font applies to two editors. The checks below look at the colour on the status
    // editor and at the font on the message editor, so both have to be reached.
    dialog.setProgressFont (font, juce::Colour (0xff654321));

    EXPECT_EQ (dialog.messageTextEditor.getText(), "Hello there");
    EXPECT_EQ (dialog.titleTextEditor.getText(), "Title");
    EXPECT_EQ (dialog.messageTextEditor.getFont().getHeight(), 17.0f);
    EXPECT_EQ (dialog.messageTextEditor.findColour (juce::TextEditor::textColourId), juce::Colour (0xff123456));
    EXPECT_EQ (dialog.progressStatusEditor.findColour (juce::TextEditor::textColourId), juce::Colour (0xff654321));
    EXPECT_EQ (dialog.progressMessageEditor.getFont().getHeight(), 17.0f);

    dialog.setLinkButtonText ("Go");
    EXPECT_EQ (dialog.linkButton.getButtonText(), "Go");
}

TEST_F (DialogLayout, LinkButtonOpensOnlyWebAddressesInTheWebPage)
{
    struct Case { const char* url; bool opened; };
    const Case cases[] = {
        { "https://example.test/offer", true },
        { "HTTP://example.test/", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https://", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        auto appState = createAppState();
        // Starting from the account view makes a refused address visible: the view must still be
        // account after the click, and the web page address must still be empty.
        setViewState (appState, ViewId::account);
        DialogVertical dialog;
        // With true the link is meant for the app's own web page, so the browser callback must
        // stay unused; it fails the test if it is called.
        dialog.setLinkButton (appState, "More Info >>", c.url, true,
                              [] (const juce::String& url) { ADD_FAILURE() << "the browser got " << url; });
        EXPECT_EQ (dialog.linkButton.getButtonText(), "More Info >>");

        // Runs the click handler directly, without simulating a mouse press.
        dialog.linkButton.onClick();
        EXPECT_EQ (appState[AppStateKeys::TEMP_webViewUrl].toString(), c.opened ? juce::String (c.url) : juce::String()) << c.url;
        EXPECT_EQ ((int) appState[AppStateKeys::ViewState], c.opened ? ViewId::webPage : ViewId::account) << c.url;
    }
}

TEST_F (DialogLayout, LinkButtonOnTheShownWebPageOnlyChangesTheAddress)
{
    auto appState = createAppState();
    // Two steps, so that account is recorded as the previous view before the web page is shown.
    setViewState (appState, ViewId::account);
    setViewState (appState, ViewId::webPage);

    DialogVertical dialog;
    dialog.setLinkButton (appState, "Next", "https://example.test/two", true, {});
    dialog.linkButton.onClick();

    EXPECT_EQ (appState[AppStateKeys::TEMP_webViewUrl].toString(), "https://example.test/two");
    EXPECT_EQ ((int) appState[AppStateKeys::ViewState], ViewId::webPage);
    // Had the click switched to the web page a second time, the previous view could have become
    // the web page itself and account would be lost.
    EXPECT_EQ ((int) appState[AppStateKeys::PrevViewState], ViewId::account);
}

TEST_F (DialogLayout, PaintRules)
{
    using tessary::test::coloursMatch;
    using tessary::test::pixelAt;
    // Sets the size first, since paint fills areas derived from it. Only the dialog's own paint
    // runs, so its children can't cover the sampled pixels.
    const auto paintAt = [] (DialogComponent& dialog, juce::Rectangle<int> bounds)
    {
        dialog.setBounds (bounds);
        return tessary::test::render (dialog, [&] (juce::Graphics& g) { dialog.paint (g); });
    };

    // The base fill leaves 2 pixels free on every side.
    DialogMessageAndButton plain;
    plain.backgroundColour = juce::Colour (0xff102030);
    const auto plainImage = paintAt (plain, { 0, 0, 100, 50 });
    EXPECT_TRUE (coloursMatch (pixelAt (plainImage, 50, 25), 0xff102030));
    EXPECT_TRUE (coloursMatch (pixelAt (plainImage, 1, 25), 0x00000000));

    // The outlined ones draw their outline on the edge of that fill.
    DialogMessageOnly outlined;
    outlined.outlineColour = juce::Colour (0xff00ff00);
    const auto outlinedImage = paintAt (outlined, { 0, 0, 100, 50 });
    EXPECT_TRUE (coloursMatch (pixelAt (outlinedImage, 2.0f, 25), 0xff00ff00));
    // The outline colour must not spread into the fill, which keeps the default black.
    EXPECT_TRUE (coloursMatch (pixelAt (outlinedImage, 50, 25), 0xff000000));

    // The forced update: background in the top third, the panel below it 5 pixels in.
    DialogForcedUpdate forced;
    forced.backgroundColour = juce::Colour (0xffff0000);
    const auto forcedImage = paintAt (forced, { 0, 0, 437, 147 });
    // A third of 147 is 49, so y 30 lies in the top part and y 100 well inside the white panel.
    EXPECT_TRUE (coloursMatch (pixelAt (forcedImage, 218, 30), 0xffff0000));
    EXPECT_TRUE (coloursMatch (pixelAt (forcedImage, 218, 100), 0xffffffff));
    // The fill starts at x 2 and the panel 5 further in, at 7, so x 4.5 still shows the
    // background.
    EXPECT_TRUE (coloursMatch (pixelAt (forcedImage, 4.5f, 100), 0xffff0000)) << "the panel is 5 in from the fill";
    // At y 52 the top third is already over, but the panel's inset of 5 keeps the background
    // visible there.
    EXPECT_TRUE (coloursMatch (pixelAt (forcedImage, 218, 52), 0xffff0000)) << "the panel starts below the third";
}
