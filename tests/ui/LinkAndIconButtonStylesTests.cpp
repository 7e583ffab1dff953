/*
 * Checks the looks for text links, close crosses and the logo button by asking a look for a value
 * (colour, font, width or placement) and, for colours and positions, also drawing into an image
 * and reading pixels back. One fixture supplies the state tree and a single button, which the
 * tests resize, rename and disable as they need. The mouse-over and pressed flags go to the looks
 * as arguments, while enabled is set on the button itself. Link and cross expectations sit in
 * tables that the tests loop over. Image positions are button pixels times renderScale.
 */
#include "localisation/Localisation.h"
#include "ui/lookandfeel/ZORVACloseButtonLNFs.h"
#include "ui/lookandfeel/ZORVALinkButtonLNFs.h"
#include "ui/lookandfeel/ZORVALogoButtonLNF.h"
#include "ui/skin/SkinImages.h"

#include "StyleTestSupport.h"

using namespace tessary;
using namespace tessary::test;

namespace
{
// A row's position in linkStates is also the index of its colour in LinkStyle::expected, so
// reordering the rows means reordering the colours of every style.
struct LinkState
{
    const char* name;
    // enabled is applied to the button with setEnabled; the other two are passed straight to the
    // look's methods.
    bool enabled, highlighted, down;
};

// Pressed carries the highlighted flag too; a disabled button is never highlighted.
const LinkState linkStates[] = {
    { "normal", true, false, false },
    { "pressed", true, true, true },
    { "mouse over", true, true, false },
    { "disabled", false, false, false },
};

// The looks have a static getInstance and a getLinkColourFor of their own type, so the two
// std::function members hide that type and let one loop run over all the styles.
struct LinkStyle
{
    const char* name;
    std::function<juce::LookAndFeel&(const juce::ValueTree&)> getInstance;
    std::function<juce::Colour (juce::LookAndFeel&, const juce::Button&, bool, bool)> colourFor;
    juce::uint32 expected[4]; // in the order of linkStates
    // The face expected for German and the one expected for Japanese.
    Face latin, japanese;
    // The height is the Latin one; the Japanese font is expected 2 larger with the same kerning.
    float height, kerning;
};

// Style appears in no parameter, so callers must name it explicitly. The cast in colourFor is
// valid only for a look that came from the same row's getInstance, so the two functions of a row
// must be used together.
template <typename Style>
LinkStyle linkStyle (const char* name, std::initializer_list<juce::uint32> colours, Face latin, Face japanese, float height,
                     float kerning)
{
    LinkStyle style { name,
                      [] (const juce::ValueTree& t) -> juce::LookAndFeel& { return Style::getInstance (t); },
                      [] (juce::LookAndFeel& l, const juce::Button& b, bool h, bool d)
                      { return static_cast<Style&> (l).getLinkColourFor (b, h, d); },
                      {},
                      latin,
                      japanese,
                      height,
                      kerning };
    // The list may hold at most four colours, as nothing checks its length against the array; with
    // fewer, the remaining entries stay 0.
    std::copy (colours.begin(), colours.end(), style.expected);
    return style;
}

// Colours are ARGB in the order normal, pressed, mouse over, disabled. A disabled link keeps its
// normal colour at lower alpha: the blue one goes from 0xff5da4c0 to 0xb35da4c0, about 70 percent,
// the white ones to 0x7f, about half.
const LinkStyle linkStyles[] = {
    linkStyle<ZORVALinkButtonLNF> ("link", { 0xffffffff, 0xffd4d4d4, 0xffe7e7e7, 0x7fffffff }, latoBold, mplus1Bold, 13.0f, 0.13f),
    linkStyle<ZORVALinkButtonBlueLNF> ("blue link", { 0xff5da4c0, 0xff3e6d80, 0xff477e93, 0xb35da4c0 }, latoBlack, mplus1Bold,
                                       11.0f, 0.11f),
    linkStyle<ZORVALinkButtonUnderlineLNF> ("underlined link", { 0xffffffff, 0xffd4d4d4, 0xffe7e7e7, 0x7fffffff }, latoBold,
                                            mplus1Bold, 12.5f, 0.11f),
    linkStyle<ZORVALinkButtonUnderlineGreyLNF> ("grey underlined link", { 0xffffffff, 0xffd4d4d4, 0xffe7e7e7, 0x7fffffff },
                                                latoRegular, mplus1Medium, 10.5f, 0.11f),
};

class LinkStyles : public UiTest
{
protected:
    juce::ValueTree appState = makeAppState (LanguageId::english);
    juce::TextButton button { "link" };

    LinkStyles()
    {
        button.setButtonText ("HELP");
        button.setSize (120, 20);
    }

    // Renders just the text pass of the look. Because the flags are arguments, a state can be
    // drawn without a real mouse or a window.
    juce::Image drawText (juce::LookAndFeel& style, bool highlighted = false, bool down = false)
    {
        return render (button, [&] (juce::Graphics& g) { style.drawButtonText (g, button, highlighted, down); });
    }
};
} // namespace

// Compares the colour the look reports and the colour it really draws with the same table entry,
// so the two cannot drift apart.
TEST_F (LinkStyles, ColoursPerStateReadAndRendered)
{
    for (const auto& style : linkStyles)
    {
        auto& lookAndFeel = style.getInstance (appState);

        for (size_t i = 0; i < std::size (linkStates); ++i)
        {
            const auto& state = linkStates[i];
            // Neither colourFor nor the drawing calls take an enabled flag, so the button has to
            // carry it before they run.
            button.setEnabled (state.enabled);
            const auto context = std::string (style.name) + ", " + state.name;
            EXPECT_EQ (style.colourFor (lookAndFeel, button, state.highlighted, state.down).getARGB(), style.expected[i]) << context;
            // Glyph edges are blended and therefore fainter, so the most opaque pixel is the one
            // that should show the text colour in full, even where that colour is itself half
            // transparent.
            EXPECT_TRUE (coloursMatch (mostOpaquePixel (drawText (lookAndFeel, state.highlighted, state.down)), style.expected[i]))
                << context;

            // Red is handed in as the background colour so that a look that did fill the button
            // would show up in the image.
            const auto background = render (button, [&] (juce::Graphics& g)
                                             { lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, state.highlighted, state.down); });
            EXPECT_TRUE (isBlank (background)) << context << ": no background";
        }
    }
}

// The look is fetched once while the language is English, then the tree's language changes: the
// font has to follow the tree without another getInstance call.
TEST_F (LinkStyles, FontsPerLanguage)
{
    for (const auto& style : linkStyles)
    {
        auto& lookAndFeel = style.getInstance (appState);
        appState.setProperty (AppStateKeys::UILanguage, LanguageId::german, nullptr);
        EXPECT_TRUE (fontIs (lookAndFeel.getTextButtonFont (button, 20), style.latin, style.height, style.kerning)) << style.name;
        appState.setProperty (AppStateKeys::UILanguage, LanguageId::japanese, nullptr);
        // For example, the 13 pixel link font becomes 15 in Japanese and the 12.5 pixel underlined
        // one 14.5.
        EXPECT_TRUE (fontIs (lookAndFeel.getTextButtonFont (button, 20), style.japanese, style.height + 2.0f, style.kerning))
            << style.name;
        // Puts English back so that the next style is fetched under the same language as the
        // first.
        appState.setProperty (AppStateKeys::UILanguage, LanguageId::english, nullptr);
    }
}

TEST_F (LinkStyles, WidthToFit)
{
    auto& link = ZORVALinkButtonLNF::getInstance (appState);
    auto& blue = ZORVALinkButtonBlueLNF::getInstance (appState);
    auto& underlined = ZORVALinkButtonUnderlineLNF::getInstance (appState);
    // The same words are measured in the lambda below, so the two strings must be changed
    // together.
    button.setButtonText ("Privacy Policy");

    // The text alone, its fraction of a pixel rounded up: a text a fraction wider than its room is squashed.
    const auto drawnWidth = [] (const juce::Font& font) { return (int) std::ceil (font.getStringWidthFloat ("Privacy Policy")); };
    EXPECT_EQ (link.getTextButtonWidthToFitText (button, 20), drawnWidth (makeSkinBoldFont (13.0f, 0.13f, LanguageId::english)));
    EXPECT_EQ (blue.getTextButtonWidthToFitText (button, 20), drawnWidth (makeSkinBlackFont (11.0f, 0.11f, LanguageId::english)));
    // The underline ends one pixel before the button's right edge, so the button needs one extra
    // column for the line to reach under the whole text: text that rounds up to 80 needs 81.
    EXPECT_EQ (underlined.getTextButtonWidthToFitText (button, 20),
               drawnWidth (makeSkinBoldFont (12.5f, 0.11f, LanguageId::english)) + 1)
        << "the text and the underline's last column";
}

TEST_F (LinkStyles, EmptyOrNarrowButtonsDrawNoText)
{
    button.setSize (0, 20);
    EXPECT_TRUE (isBlank (drawText (ZORVALinkButtonLNF::getInstance (appState))));
    EXPECT_TRUE (isBlank (drawText (ZORVALinkButtonBlueLNF::getInstance (appState))));

    // One pixel wide: no room for text, and the underline has no length.
    button.setSize (1, 20);
    EXPECT_TRUE (isBlank (drawText (ZORVALinkButtonUnderlineLNF::getInstance (appState))));
    // At two pixels the underline is one pixel long, which is enough to leave ink; this marks the
    // exact width at which drawing starts.
    button.setSize (2, 20);
    EXPECT_FALSE (isBlank (drawText (ZORVALinkButtonUnderlineLNF::getInstance (appState))));
}

TEST_F (LinkStyles, TheUnderlineRunsUnderTheWholeButton)
{
    // Both looks are held by reference to the underline type, so one loop can call
    // getUnderlineOffset and draw with either.
    const struct
    {
        const char* name;
        ZORVALinkButtonUnderlineLNF& style;
        float offset;
    } cases[] = {
        { "underlined", ZORVALinkButtonUnderlineLNF::getInstance (appState), 1.0f },
        { "grey underlined", ZORVALinkButtonUnderlineGreyLNF::getInstance (appState), 5.0f },
    };

    // A single letter on a wide button leaves most of the row to the underline, so the pixels read
    // below belong to the line and not to text.
    button.setButtonText ("a");
    button.setSize (200, 24);

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (c.style.getUnderlineOffset(), c.offset) << c.name;
        const auto image = drawText (c.style);
        // The offset is measured up from the bottom: with a height of 24, offset 1 gives the row
        // 23 button pixels down and offset 5 the row 19 down, each scaled to image pixels.
        const int lineY = (int) ((24.0f - c.offset) * renderScale);

        // The one-pixel line covers whole pixels at this scale, from x = 0 to the width less one.
        for (const int x : { 1, 20, 400, 190 * renderScale, 199 * renderScale - 2 })
            EXPECT_TRUE (coloursMatch (image.getPixelAt (x, lineY), 0xffffffff)) << c.name << " at x " << x;
        EXPECT_EQ (image.getPixelAt (199 * renderScale + 2, lineY).getAlpha(), 0) << c.name << ": stops one pixel short";
        EXPECT_EQ (image.getPixelAt (20, lineY - 3 * renderScale).getAlpha(), 0) << c.name << ": nothing above the line there";
    }

    // Picks the grey look by its position, so it must stay second in cases. White is also what its
    // row in linkStyles expects for the normal state.
    auto& grey = cases[1].style;
    grey.resetLinkColour();
    EXPECT_EQ (grey.getLinkColourFor (button, false, false).getARGB(), 0xffffffffu) << "white like its base";
}

namespace
{
using CloseStyles = LinkStyles;

struct CrossCase
{
    const char* name;
    bool enabled, highlighted, down;
    // ARGB values. The alphas are 0xcc for 80 percent and 0x99 for 60 percent; the down flag
    // without the mouse over gives the same colours as a disabled button.
    juce::uint32 close, dialogClose;
};

// 0 for the dialog close style: the widget-background colour of the window, checked separately.
const CrossCase crossCases[] = {
    { "normal", true, false, false, 0xffffffff, 0xffc4c4c4 },
    { "mouse over", true, true, false, 0xccffffff, 0 },
    { "pressed", true, true, true, 0xccffffff, 0 },
    { "down flag alone", true, false, true, 0x99ffffff, 0x99c4c4c4 },
    { "disabled", false, false, false, 0x99ffffff, 0x99c4c4c4 },
};

// The strokes of the cross meet in the middle, so the pixel there carries the cross colour
// unblended by an edge.
juce::Colour crossCentre (const juce::Image& image)
{
    return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
}
} // namespace

TEST_F (CloseStyles, CrossColoursPerState)
{
    auto& close = ZORVACloseButtonLNF::getInstance();
    auto& dialogClose = ZORVADialogCloseButtonLNF::getInstance();
    button.setSize (25, 25);

    for (const auto& c : crossCases)
    {
        button.setEnabled (c.enabled);
        EXPECT_EQ (close.getCrossColourFor (button, c.highlighted, c.down).getARGB(), c.close) << c.name;
        // The cross belongs to the background pass, which is why the text pass is expected to
        // leave the image blank.
        const auto image = render (button, [&] (juce::Graphics& g) { close.drawButtonBackground (g, button, {}, c.highlighted, c.down); });
        EXPECT_TRUE (coloursMatch (crossCentre (image), c.close)) << c.name;
        EXPECT_TRUE (isBlank (render (button, [&] (juce::Graphics& g) { close.drawButtonText (g, button, c.highlighted, c.down); })));

        if (c.dialogClose != 0)
        {
            EXPECT_EQ (dialogClose.getCrossColourFor (button, c.highlighted, c.down).getARGB(), c.dialogClose) << c.name;
            const auto dialogImage = render (button, [&] (juce::Graphics& g)
                                             { dialogClose.drawButtonBackground (g, button, {}, c.highlighted, c.down); });
            EXPECT_TRUE (coloursMatch (crossCentre (dialogImage), c.dialogClose)) << c.name;
        }
    }
}

TEST_F (CloseStyles, TheCrossFillsTheMiddleOfASquareAsHighAsTheButton)
{
    auto& close = ZORVACloseButtonLNF::getInstance();
    button.setSize (100, 20);
    // The centred 20 by 20 square starts at x 40, and the cross is inset by 6 on every side: 40 +
    // 6 = 46 across, 6 down, and 20 - 12 = 8 for its size.
    EXPECT_EQ (ZORVACloseButtonLNF::getCrossArea (button), juce::Rectangle<float> (46.0f, 6.0f, 8.0f, 8.0f));

    const auto image = render (button, [&] (juce::Graphics& g) { close.drawButtonBackground (g, button, {}, false, false); });
    const auto drawn = image.getBounds(); // where anything shows, in button pixels
    // Starting from the opposite edges means a blank image leaves left at 100 button pixels, which
    // fails the checks below instead of passing by chance.
    int left = drawn.getRight(), right = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                left = std::min (left, x);
                right = std::max (right, x);
            }
    EXPECT_NEAR (left / (float) renderScale, 46.0f, 0.5f);
    // right is the last inked column itself, so one is added to get the outer edge before scaling
    // back to button pixels. The half pixel of tolerance allows for blended edges.
    EXPECT_NEAR ((right + 1) / (float) renderScale, 54.0f, 0.5f);
}

TEST_F (CloseStyles, TheDialogCloseCrossTakesTheWindowsWidgetBackgroundUnderTheMouse)
{
    auto& dialogClose = ZORVADialogCloseButtonLNF::getInstance();
    // The button has no parent yet, so there is no window to take a colour from and the look falls
    // back to mid grey.
    EXPECT_EQ (dialogClose.getCrossColourFor (button, true, false).getARGB(), 0xff808080u) << "no window";

    juce::ResizableWindow window ("window", false);
    juce::LookAndFeel_V4 windowStyle (juce::LookAndFeel_V4::getMidnightColourScheme());
    window.setLookAndFeel (&windowStyle);
    juce::Component dialog;
    // The dialog lives on the stack, so the window must not own it. The button then sits two
    // levels below the window, and the look has to search beyond its direct parent.
    window.setContentNonOwned (&dialog, false);
    dialog.addAndMakeVisible (button);

    const auto expected = juce::LookAndFeel_V4::getMidnightColourScheme().getUIColour (
        juce::LookAndFeel_V4::ColourScheme::widgetBackground);
    EXPECT_EQ (dialogClose.getCrossColourFor (button, true, false), expected);
    EXPECT_EQ (dialogClose.getCrossColourFor (button, true, true), expected) << "pressed too";

    // LookAndFeel_V2 is an ancestor of LookAndFeel_V4 and has no colour scheme, so the grey
    // fallback is expected although a window is present.
    juce::LookAndFeel_V2 olderStyle;
    window.setLookAndFeel (&olderStyle);
    EXPECT_EQ (dialogClose.getCrossColourFor (button, true, false).getARGB(), 0xff808080u) << "not a V4 look";

    // The button belongs to the fixture and outlives the dialog, while both styles and the dialog
    // are destroyed before the window, being declared after it. Undoing the links here keeps the
    // window from pointing at a destroyed style or content.
    dialog.removeChildComponent (&button);
    window.clearContentComponent();
    window.setLookAndFeel (nullptr);
}

namespace
{
// Reuses the link fixture's button and adds the skin images, which are loaded in the constructor
// so that they are there before a test draws.
class LogoButton : public LinkStyles
{
protected:
    LogoButton()
    {
        loadSkinImages();
        button.setSize (242, 80);
    }
};
} // namespace

// Pressing shrinks the picture by a quarter pixel on each side, so 242 by 80 becomes 241.5 by
// 79.5. The point given after the table lies on an opaque part of the picture, so the opacity of
// the state is not mixed with transparency of the picture's own.
TEST_F (LogoButton, OpacityAndInsetPerState)
{
    auto& logo = ZORVALogoButtonLNF::getInstance();

    // The middle of the mark's dot is opaque white in the picture.
    expectPlacements (button,
                      {
                          { "normal", false, false, { 0.0f, 0.0f, 242.0f, 80.0f }, 1.0f },
                          { "mouse over", true, false, { 0.0f, 0.0f, 242.0f, 80.0f }, 0.8f },
                          { "pressed", true, true, { 0.25f, 0.25f, 241.5f, 79.5f }, 0.6f },
                      },
                      { 34.0f, 40.0f },
                      [&] (bool highlighted, bool down) { return ZORVALogoButtonLNF::getLogoPlacement (button, highlighted, down); },
                      [&] (juce::Graphics& g, bool highlighted, bool down)
                      { logo.drawButtonBackground (g, button, {}, highlighted, down); });

    EXPECT_TRUE (isBlank (render (button, [&] (juce::Graphics& g) { logo.drawButtonText (g, button, false, false); })))
        << "the text is never drawn";
}
