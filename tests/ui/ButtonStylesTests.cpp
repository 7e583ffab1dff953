/*
 * Checks how the button styles colour, letter, measure and draw a button. Tables hold expected
 * values: a state row names colours by pointer to member, a style row holds the colours
 * themselves, and tests walk both together, once against the colour getters and once against
 * rendered pixels. The styles are shared instances reached through getInstance and follow the
 * application state they were first given, so a test that changes the language changes that same
 * tree. The fixtures own the tree and one button, which the cases resize and relabel; the primary
 * button's fixture also loads the skin images.
 */
#include "localisation/Localisation.h"
#include "ui/lookandfeel/ZORVAButtonLNFs.h"
#include "ui/lookandfeel/ZORVAPrimaryButtonLNF.h"
#include "ui/skin/SkinImages.h"

#include "StyleTestSupport.h"

using namespace tessary;
using namespace tessary::test;

namespace
{
// The ARGB colours one style is expected to use. The sets below are filled by position and the
// members share one type, so a member added or moved here silently shifts the values after it.
struct ColourSet
{
    juce::uint32 fill, fillOver, fillOverToggled, fillDown, fillDisabled;
    juce::uint32 outline, outlineDisabled;
    juce::uint32 caption, captionDisabled, captionDown, captionOverToggled;
};

const ColourSet setA { 0xff5da4c0, 0xff5495ae, 0x00000000, 0xff4d88a0, 0xff999999, 0x00000000,
                       0x00000000, 0xffffffff, 0xffffffff, 0xffd4d4d4, 0x00000000 };
// The only set with a visible caption for a toggled button under the mouse. The getter test
// compares ARGB exactly, so 0x00ffffff and 0x00000000 are different values although both are fully
// transparent.
const ColourSet setB { 0x00ffffff, 0x66000000, 0x66999999, 0xffffffff, 0x00ffffff, 0xffffffff,
                       0x66ffffff, 0xffffffff, 0x66ffffff, 0xff000000, 0xffffffff };
const ColourSet setC { 0xff5c4301, 0xff533c00, 0x00000000, 0xff4c3700, 0xff999999, 0xffdc9f00,
                       0xff999999, 0xffffffff, 0xffffffff, 0xffe7e7e7, 0x00000000 };
const ColourSet callToAction { 0x00ffffff, 0x19000000, 0x00000000, 0x33000000, 0xff999999, 0xff000000,
                               0xff000000, 0xffffffff, 0xffffffff, 0xffe7e7e7, 0x00000000 };
// Fill and outline are transparent in every state, so only the caption shows.
const ColourSet dismiss { 0x00ffffff, 0x00ffffff, 0x00000000, 0x00ffffff, 0x00ffffff, 0x00ffffff,
                          0x00ffffff, 0xffffffff, 0xffffffff, 0xffe7e7e7, 0x00000000 };

using Field = juce::uint32 ColourSet::*;

// One button state and the colours it should select. The pointers to members let one table serve
// each style: style.colours.*state.fill reads this state's fill from that style's own set.
struct StateCase
{
    const char* name;
    bool enabled, toggled, highlighted, down;
    Field fill, outline, caption;
};

// The framework passes the highlighted flag while the mouse is over a button and while it is pressed.
const StateCase states[] = {
    { "normal", true, false, false, false, &ColourSet::fill, &ColourSet::outline, &ColourSet::caption },
    { "mouse over", true, false, true, false, &ColourSet::fillOver, &ColourSet::outline, &ColourSet::caption },
    { "pressed", true, false, true, true, &ColourSet::fillDown, &ColourSet::outline, &ColourSet::captionDown },
    { "down flag alone", true, false, false, true, &ColourSet::fillDown, &ColourSet::outline, &ColourSet::captionDown },
    { "toggled on", true, true, false, false, &ColourSet::fillDown, &ColourSet::outline, &ColourSet::captionDown },
    { "toggled on, mouse over", true, true, true, false, &ColourSet::fillOverToggled, &ColourSet::outline,
      &ColourSet::captionOverToggled },
    { "toggled on, pressed", true, true, true, true, &ColourSet::fillOverToggled, &ColourSet::outline,
      &ColourSet::captionOverToggled },
    { "disabled", false, false, false, false, &ColourSet::fillDisabled, &ColourSet::outlineDisabled,
      &ColourSet::captionDisabled },
    { "disabled, toggled on", false, true, false, false, &ColourSet::fillDisabled, &ColourSet::outlineDisabled,
      &ColourSet::captionDisabled },
};

struct PillStyle
{
    const char* name;
    // A function rather than a reference, because a style needs a state tree and this table is
    // built before a test has one. The lambdas name their return type so that the shared object
    // comes back as a base reference, not as a copy.
    std::function<ZORVABaseButtonLNF&(const juce::ValueTree&)> getInstance;
    ColourSet colours;
    Face latin, japanese;
    float height, kerning;
};

const PillStyle pillStyles[] = {
    { "secondary", [] (auto& t) -> ZORVABaseButtonLNF& { return ZORVASecondaryButtonLNF::getInstance (t); }, setA,
      latoRegular, mplus1Medium, 12.0f, 0.0f },
    { "dialog", [] (auto& t) -> ZORVABaseButtonLNF& { return ZORVADialogButtonLNF::getInstance (t); }, setA,
      latoBold, mplus1Bold, 9.0f, 0.2f },
    { "tertiary", [] (auto& t) -> ZORVABaseButtonLNF& { return ZORVATertiaryButtonLNF::getInstance (t); }, setB,
      latoRegular, mplus1Medium, 12.0f, 0.0f },
    { "alert", [] (auto& t) -> ZORVABaseButtonLNF& { return ZORVAAlertButtonLNF::getInstance (t); }, setC,
      latoRegular, mplus1Medium, 10.0f, 0.0f },
    { "in-app call to action",
      [] (auto& t) -> ZORVABaseButtonLNF& { return ZORVAInAppMessageCtaButtonLNF::getInstance (t); }, callToAction,
      latoRegular, mplus1Medium, 9.0f, 0.0f },
    { "in-app dismiss",
      [] (auto& t) -> ZORVABaseButtonLNF& { return ZORVAInAppMessageDismissButtonLNF::getInstance (t); }, dismiss,
      latoRegular, mplus1Medium, 9.0f, 0.0f },
};

// Compares pixel by pixel within the bounds of `a`, so both images should have the same size, as
// two renderings of a button of unchanged size do.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

class ButtonStyles : public UiTest
{
protected:
    // A ValueTree is a handle to shared data: a property set here is seen by a style that keeps
    // the tree, which the language tests count on.
    juce::ValueTree appState = makeAppState (LanguageId::english);
    juce::TextButton button { "button" };

    ButtonStyles()
    {
        button.setButtonText ("HHHH");
        button.setSize (100, 30);
    }

    // Sets what the button itself stores. Highlighted and down are left out: tests pass them to
    // the style's methods, so the mouse-over and pressed states need no mouse.
    void setState (const StateCase& state)
    {
        button.setEnabled (state.enabled);
        button.setToggleState (state.toggled, juce::dontSendNotification);
    }
};
} // namespace

TEST_F (ButtonStyles, PillColoursPerState)
{
    for (const auto& style : pillStyles)
    {
        auto& lookAndFeel = style.getInstance (appState);

        for (const auto& state : states)
        {
            setState (state);
            const auto context = std::string (style.name) + ", " + state.name;
            EXPECT_EQ (lookAndFeel.getFillColourFor (button, state.highlighted, state.down).getARGB(), style.colours.*state.fill)
                << context << ": fill";
            EXPECT_EQ (lookAndFeel.getOutlineColourFor (button).getARGB(), style.colours.*state.outline) << context << ": outline";
            EXPECT_EQ (lookAndFeel.getCaptionColourFor (button, state.highlighted, state.down).getARGB(),
                       style.colours.*state.caption)
                << context << ": text";
        }
    }
}

TEST_F (ButtonStyles, PillColoursInRenderedPixels)
{
    for (const auto& style : pillStyles)
    {
        auto& lookAndFeel = style.getInstance (appState);

        for (const auto& state : states)
        {
            setState (state);
            const auto context = std::string (style.name) + ", " + state.name;
            // Red is in none of the colour sets: it would show if the style used the background
            // colour it is handed instead of its own.
            const auto background = render (button, [&] (juce::Graphics& g)
                                             { lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, state.highlighted, state.down); });
            const int centreX = button.getWidth() * renderScale / 2;

            // The pill's area is the button less one pixel; its outline, one pixel wide, straddles that edge,
            // and only the outline covers the pixels just outside it.
            EXPECT_TRUE (coloursMatch (background.getPixelAt (centreX, button.getHeight() * renderScale / 2),
                                       style.colours.*state.fill))
                << context << ": fill";
            // Row renderScale / 2 lies about half a logical pixel from the top, where the outline
            // starts: centred on the edge at 1, it covers 0.5 to 1.5.
            EXPECT_TRUE (coloursMatch (background.getPixelAt (centreX, renderScale / 2), style.colours.*state.outline))
                << context << ": outline";

            const auto text = render (button, [&] (juce::Graphics& g)
                                      { lookAndFeel.drawButtonText (g, button, state.highlighted, state.down); });
            EXPECT_TRUE (coloursMatch (mostOpaquePixel (text), style.colours.*state.caption)) << context << ": text";
        }
    }
}

// Changes the language on one living style, from English to Japanese and on to French, so the last
// step shows that the font also goes back to the Latin face. Japanese adds 2 to the height, for
// example 12 to 14, and leaves the kerning.
TEST_F (ButtonStyles, PillFontsFollowTheLanguage)
{
    for (const auto& style : pillStyles)
    {
        auto& lookAndFeel = style.getInstance (appState);

        appState.setProperty (AppStateKeys::UILanguage, LanguageId::english, nullptr);
        EXPECT_TRUE (fontIs (lookAndFeel.getTextButtonFont (button, 30), style.latin, style.height, style.kerning)) << style.name;

        appState.setProperty (AppStateKeys::UILanguage, LanguageId::japanese, nullptr);
        EXPECT_TRUE (fontIs (lookAndFeel.getTextButtonFont (button, 30), style.japanese, style.height + 2.0f, style.kerning))
            << style.name;

        appState.setProperty (AppStateKeys::UILanguage, LanguageId::french, nullptr);
        EXPECT_TRUE (fontIs (lookAndFeel.getTextButtonFont (button, 30), style.latin, style.height, style.kerning)) << style.name;
        EXPECT_EQ (&style.getInstance (makeAppState()), &lookAndFeel) << style.name << ": not recreated";
    }
}

// The first call gets a tree without a language, the second a Japanese one. Had the style moved to
// the second tree, its font would be mplus1Medium at 14 instead of latoRegular at 12.
TEST_F (ButtonStyles, TheFirstTreeWinsAndAMissingLanguageMeansEnglish)
{
    const auto withoutLanguage = makeAppState();
    auto& secondary = ZORVASecondaryButtonLNF::getInstance (withoutLanguage);
    EXPECT_TRUE (fontIs (secondary.getTextButtonFont (button, 30), latoRegular, 12.0f, 0.0f));

    const auto japanese = makeAppState (LanguageId::japanese);
    EXPECT_EQ (&ZORVASecondaryButtonLNF::getInstance (japanese), &secondary);
    EXPECT_TRUE (fontIs (secondary.getTextButtonFont (button, 30), latoRegular, 12.0f, 0.0f)) << "still the first tree";

    EXPECT_NE (static_cast<juce::LookAndFeel*> (&ZORVADialogButtonLNF::getInstance (japanese)),
               static_cast<juce::LookAndFeel*> (&secondary))
        << "each class has its own instance";
}

// The corner is half the shorter side, and the side indent is the smaller of the font's 7 and 2 +
// corner / 2. For 100 x 30 that is min (7, 2 + 15 / 2) = 7, so the width is 100 - 7 - 7 = 86 and
// the height 30 - 9 - 9 = 12. Connecting the left edge changes the indent on that side only: 100 -
// 5 - 7 = 88. At 8 x 30 both indents are 4 and no width is left.
TEST_F (ButtonStyles, PillTextArea)
{
    const auto font = makeSkinRegularFont (12.0f, 0.0f, LanguageId::english); // 0.6 × 12 rounds to 7
    const struct
    {
        int width, height;
        bool connectedLeft;
        juce::Rectangle<int> expected;
    } cases[] = {
        { 100, 30, false, { 7, 9, 86, 12 } },  // yIndent 0.3 × 30 = 9
        { 100, 60, false, { 7, 15, 86, 30 } }, // 0.3 × 60 = 18, at most 15
        { 100, 10, false, { 4, 3, 92, 4 } },   // corner 5: 2 + 5 / 2 = 4 < 7
        { 100, 30, true, { 5, 9, 88, 12 } },   // connected on the left: 2 + 15 / 4 = 5
        { 10, 30, false, { 4, 9, 2, 12 } },    // corner 5
        { 8, 30, false, { 4, 9, 0, 12 } },     // too narrow for text
    };

    for (const auto& c : cases)
    {
        button.setSize (c.width, c.height);
        button.setConnectedEdges (c.connectedLeft ? juce::Button::ConnectedOnLeft : 0);
        EXPECT_EQ (ZORVABaseButtonLNF::getTextArea (button, font), c.expected) << c.width << " x " << c.height;
    }
}

TEST_F (ButtonStyles, WidthToFitIsTheTextAsDrawnPlusTheIndents)
{
    // At the width to fit, the text area holds the whole text (fractions rounded up); a pixel less does not.
    struct Case
    {
        const char* name;
        juce::LookAndFeel* style;
        // Captures the button by reference and so measures it as it is at the time of the call:
        // its size must be set first.
        std::function<juce::Rectangle<int> (const juce::Font&)> textArea;
        int height;
        const char* text;
        const char* drawnText;
    };
    const Case cases[] = {
        { "tertiary", &ZORVATertiaryButtonLNF::getInstance (appState),
          [&] (auto& font) { return ZORVABaseButtonLNF::getTextArea (button, font); }, 20, "Refresh", "Refresh" },
        { "dialog", &ZORVADialogButtonLNF::getInstance (appState),
          [&] (auto& font) { return ZORVABaseButtonLNF::getTextArea (button, font); }, 20, "Aktualisieren", "Aktualisieren" },
        { "primary", &ZORVAPrimaryButtonLNF::getInstance (appState),
          [&] (auto& font) { return ZORVAPrimaryButtonLNF::getTextArea (button, font); }, 30, "New profile", "NEW PROFILE" },
    };

    for (const auto& c : cases)
    {
        button.setButtonText (c.text);
        const auto font = c.style->getTextButtonFont (button, c.height);
        const auto needed = font.getStringWidthFloat (c.drawnText);
        const auto width = c.style->getTextButtonWidthToFitText (button, c.height);

        // The two checks pin the width from both sides. If the text needed 40.3 pixels, the area
        // would have to be 41 wide: 41 holds it and 40 does not.
        button.setSize (width, c.height);
        EXPECT_GE ((float) c.textArea (font).getWidth(), needed) << c.name;
        button.setSize (width - 1, c.height);
        EXPECT_LT ((float) c.textArea (font).getWidth(), needed) << c.name << ": no wider than needed";
    }
}

// At a height of 30, a width of 8 leaves a text area of 8 - 4 - 4 = 0, while 10 leaves 2, enough
// for something to be drawn.
TEST_F (ButtonStyles, ATooNarrowPillShowsItsFillButNoText)
{
    auto& secondary = ZORVASecondaryButtonLNF::getInstance (appState);
    button.setSize (8, 30);

    EXPECT_TRUE (isBlank (render (button, [&] (juce::Graphics& g) { secondary.drawButtonText (g, button, false, false); })));
    EXPECT_FALSE (isBlank (render (button, [&] (juce::Graphics& g)
                                   { secondary.drawButtonBackground (g, button, {}, false, false); })));

    button.setSize (10, 30);
    EXPECT_FALSE (isBlank (render (button, [&] (juce::Graphics& g) { secondary.drawButtonText (g, button, false, false); })));
}

TEST_F (ButtonStyles, PillTextIsDrawnAsGiven)
{
    auto& tertiary = ZORVATertiaryButtonLNF::getInstance (appState);
    const auto drawText = [&] (const char* text)
    {
        button.setButtonText (text);
        return render (button, [&] (juce::Graphics& g) { tertiary.drawButtonText (g, button, false, false); });
    };

    EXPECT_FALSE (sameImage (drawText ("refresh"), drawText ("REFRESH"))) << "not upper-cased";
}

// The setters act on the shared instance and their effect lasts, so the order counts: the fill is
// changed first and the outline checked against the table, and only then do outline and caption
// change. The other in-app style is read afterwards to show that it has colours of its own.
TEST_F (ButtonStyles, InAppMessageSettersChangeTheSharedInstanceOnly)
{
    auto& callToActionStyle = ZORVAInAppMessageCtaButtonLNF::getInstance (appState);
    auto& dismissStyle = ZORVAInAppMessageDismissButtonLNF::getInstance (appState);
    const juce::Colour red (0xffcc2020), green (0xff20cc20), blue (0xff2020cc);

    callToActionStyle.setFillColour (red);
    for (const auto& state : states)
    {
        setState (state);
        // The new fill replaces the table's colour in each state, disabled included, except
        // toggled on with the mouse over, which stays transparent.
        const auto expected = (state.enabled && state.toggled && state.highlighted) ? 0x00000000u : red.getARGB();
        EXPECT_EQ (callToActionStyle.getFillColourFor (button, state.highlighted, state.down).getARGB(), expected) << state.name;
        EXPECT_EQ (callToActionStyle.getOutlineColourFor (button).getARGB(), state.enabled ? callToAction.outline : callToAction.outlineDisabled)
            << state.name << ": the fill setter leaves the outline";
    }

    callToActionStyle.setOutlineColour (green);
    callToActionStyle.setCaptionColour (blue);
    for (const auto& state : states)
    {
        setState (state);
        EXPECT_EQ (callToActionStyle.getOutlineColourFor (button), green) << state.name;
        const bool overToggled = state.enabled && state.toggled && state.highlighted;
        EXPECT_EQ (callToActionStyle.getCaptionColourFor (button, state.highlighted, state.down).getARGB(),
                   overToggled ? callToAction.captionOverToggled : blue.getARGB())
            << state.name;
    }

    // The loop leaves the button disabled and toggled; the checks below are about the normal
    // state.
    setState (states[0]);
    EXPECT_EQ (callToActionStyle.getFillColourFor (button, false, false), red) << "the text setters leave the fill";
    EXPECT_EQ (&ZORVAInAppMessageCtaButtonLNF::getInstance (appState), &callToActionStyle);
    EXPECT_EQ (dismissStyle.getFillColourFor (button, false, false).getARGB(), dismiss.fill) << "the other style is untouched";
    EXPECT_EQ (dismissStyle.getCaptionColourFor (button, false, false).getARGB(), dismiss.caption);

    dismissStyle.setCaptionColour (green);
    EXPECT_EQ (callToActionStyle.getCaptionColourFor (button, false, false), blue) << "and the reverse";

    const auto text = render (button, [&] (juce::Graphics& g) { callToActionStyle.drawButtonText (g, button, true, true); });
    EXPECT_TRUE (coloursMatch (mostOpaquePixel (text), blue.getARGB())) << "pressed text equals the normal text now";
}

namespace
{
// The base constructor has already labelled the button and sized it 100 x 30; here it becomes 200
// x 40, the size that the plate test's rectangles assume. The skin images must be loaded before a
// plate can be drawn.
class PrimaryButton : public ButtonStyles
{
protected:
    PrimaryButton()
    {
        loadSkinImages();
        button.setSize (200, 40);
    }

    ZORVAPrimaryButtonLNF& style() { return ZORVAPrimaryButtonLNF::getInstance (appState); }

    juce::Image drawText()
    {
        return render (button, [&] (juce::Graphics& g) { style().drawButtonText (g, button, false, false); });
    }
};

} // namespace

// A pressed plate is inset by 0.75 on each side: 200 - 1.5 = 198.5 and 40 - 1.5 = 38.5. The point
// { 100, 20 } is the centre of the button and lies on the plate in all three cases.
TEST_F (PrimaryButton, ThePlateDimsAndShrinksWhenPressed)
{
    // The plate is opaque in the middle: what shows there is the opacity.
    expectPlacements (button,
                      {
                          { "normal", false, false, { 0.0f, 0.0f, 200.0f, 40.0f }, 1.0f },
                          { "mouse over", true, false, { 0.0f, 0.0f, 200.0f, 40.0f }, 0.95f },
                          { "pressed", true, true, { 0.75f, 0.75f, 198.5f, 38.5f }, 0.9f },
                      },
                      { 100.0f, 20.0f },
                      [&] (bool highlighted, bool down) { return ZORVAPrimaryButtonLNF::getPlatePlacement (button, highlighted, down); },
                      [&] (juce::Graphics& g, bool highlighted, bool down)
                      { style().drawButtonBackground (g, button, juce::Colours::red, highlighted, down); });

    const auto pressed = render (button, [&] (juce::Graphics& g) { style().drawButtonBackground (g, button, {}, true, true); });
    EXPECT_EQ (pressed.getPixelAt (1, 1).getAlpha(), 0) << "the pressed plate leaves a 0.75-pixel margin";
}

// The grey 0xf2 is 242 of 255, about 95 % of white, and applies to a disabled button as well as to
// one under the mouse.
TEST_F (PrimaryButton, WhiteTextUpperCasedAndSlightlyGreyWhenActive)
{
    const struct
    {
        const char* name;
        bool enabled, highlighted, down;
        juce::uint32 expected;
    } cases[] = {
        { "normal", true, false, false, 0xffffffff },
        { "mouse over", true, true, false, 0xfff2f2f2 },
        { "pressed", true, true, true, 0xfff2f2f2 },
        { "disabled", false, false, false, 0xfff2f2f2 },
    };

    for (const auto& c : cases)
    {
        button.setEnabled (c.enabled);
        EXPECT_EQ (ZORVAPrimaryButtonLNF::getCaptionColourFor (button, c.highlighted, c.down).getARGB(), c.expected) << c.name;
        const auto image = render (button, [&] (juce::Graphics& g) { style().drawButtonText (g, button, c.highlighted, c.down); });
        EXPECT_TRUE (coloursMatch (mostOpaquePixel (image), c.expected)) << c.name;
    }

    button.setEnabled (true);
    // The literal is split after \xb1 because a hexadecimal escape takes in every hex digit that
    // follows, and the "a" of "ana" is one. The "t" after \xa9 is not, so no split is needed
    // there.
    button.setButtonText (juce::CharPointer_UTF8 ("ma\xc3\xb1" "ana \xc3\xa9t\xc3\xa9"));
    const auto lower = drawText();
    button.setButtonText (juce::CharPointer_UTF8 ("MA\xc3\x91" "ANA \xc3\x89T\xc3\x89"));
    EXPECT_TRUE (sameImage (lower, drawText())) << "upper-cased, accented letters included";
}

TEST_F (PrimaryButton, FontAndTextArea)
{
    EXPECT_TRUE (fontIs (style().getTextButtonFont (button, 40), alegreyaScBold, 18.0f, 0.0f));
    appState.setProperty (AppStateKeys::UILanguage, LanguageId::japanese, nullptr);
    EXPECT_TRUE (fontIs (style().getTextButtonFont (button, 40), mplus1Bold, 20.0f, 0.0f));

    const auto font = makeSkinTitleFont (18.0f, 0.0f, LanguageId::english); // 0.6 × 18 rounds to 11
    // Left and right each lose the indent plus 20, top and bottom 4 each. For 200 x 40 that is 200
    // - 31 - 31 = 138 and 40 - 8 = 32. At 20 x 20 the width is 20 - 27 - 27 = -34: it is returned
    // negative, not cut to zero, so a caller must expect that.
    const struct
    {
        int width, height;
        juce::Rectangle<int> expected;
    } cases[] = {
        { 200, 40, { 31, 4, 138, 32 } }, // corner 20: min (11, 12) = 11, plus 20 on the left
        { 63, 57, { 31, 4, 1, 49 } },    // the narrowest with text: 63 - 31 - 11 - 20
        { 62, 57, { 31, 4, 0, 49 } },
        { 20, 20, { 27, 4, -34, 12 } },  // corner 10: 2 + 5 = 7
    };

    for (const auto& c : cases)
    {
        button.setSize (c.width, c.height);
        EXPECT_EQ (ZORVAPrimaryButtonLNF::getTextArea (button, font), c.expected) << c.width << " x " << c.height;
    }

    appState.setProperty (AppStateKeys::UILanguage, LanguageId::english, nullptr);
    // By the table above, 62 leaves a text area of width 0; 90 leaves 90 - 31 - 31 = 28.
    button.setSize (62, 57);
    EXPECT_TRUE (isBlank (drawText())) << "no text unless the width exceeds the indents and 20";
    button.setSize (90, 57);
    EXPECT_FALSE (isBlank (drawText()));
}

TEST_F (PrimaryButton, WithoutTheSkinImagesNothingIsDrawnAndNothingFails)
{
    // Undoes the loading done by the fixture's constructor, so the style has no plate to draw.
    releaseSkinImages();
    EXPECT_TRUE (isBlank (render (button, [&] (juce::Graphics& g) { style().drawButtonBackground (g, button, {}, false, false); })));
}
