/*
 * Pins the font, text colour and instance handling of the label look-and-feel classes. Two tests
 * walk a table in which each row carries a function that fetches the class's instance, so a class
 * is covered by adding a row; the other two use particular classes. The language comes from the
 * state tree and is read when a font is asked for or a label is painted, so the tests change the
 * property and then ask or paint again.
 */
#include "localisation/Localisation.h"
#include "ui/lookandfeel/ZORVATextLNFs.h"

#include "StyleTestSupport.h"

using namespace tessary;
using namespace tessary::test;

namespace
{
struct LabelStyle
{
    const char* name;
    std::function<ZORVATextLNFBase&(const juce::ValueTree&)> getInstance;
    juce::uint32 colour;
    // The first face is expected for the four European languages and when no language is set, the
    // second for Japanese.
    Face latin, japanese;
    // The height is the Latin one; Japanese is expected 2 taller with the same kerning, so 10
    // becomes 12.
    float height, kerning;
};

// Turns a class into a table row. The lambda's return type has to be spelled out: deduction would
// drop the reference and try to return a copy instead of the shared instance.
template <typename Style>
LabelStyle labelStyle (const char* name, juce::uint32 colour, Face latin, Face japanese, float height, float kerning)
{
    return { name, [] (const juce::ValueTree& t) -> ZORVATextLNFBase& { return Style::getInstance (t); }, colour, latin,
             japanese, height, kerning };
}

// Black and bold Lato pair with the bold Japanese face, regular Lato with the medium one. The
// Headline row thus expects Lato Black at 22 and, in Japanese, M PLUS 1 Bold at 24.
const LabelStyle labelStyles[] = {
    labelStyle<ZORVATextLNFHeadline> ("Headline", 0xffffffff, latoBlack, mplus1Bold, 22.0f, 0.11f),
    labelStyle<ZORVATextLNFDialogHeadline> ("DialogHeadline", 0xff000000, latoBlack, mplus1Bold, 23.0f, 0.0f),
    labelStyle<ZORVATextLNFSubHeadline> ("SubHeadline", 0xffffffff, latoBold, mplus1Bold, 12.0f, 0.1f),
    labelStyle<ZORVATextLNFSubHeadLineInfo> ("SubHeadLineInfo", 0xff999999, latoBlack, mplus1Bold, 11.0f, 0.11f),
    labelStyle<ZORVATextLNFInfo> ("Info", 0xffffffff, latoBold, mplus1Bold, 17.0f, 0.1f),
    labelStyle<ZORVATextLNFLatoBlack11> ("LatoBlack11", 0xffffffff, latoBlack, mplus1Bold, 11.0f, 0.0f),
    labelStyle<ZORVATextLNFLatoReg10> ("LatoReg10", 0xffffffff, latoRegular, mplus1Medium, 10.0f, 0.0f),
    labelStyle<ZORVATextLNFLatoReg12> ("LatoReg12", 0xffffffff, latoRegular, mplus1Medium, 12.0f, 0.0f),
    labelStyle<ZORVATextLNFLatoBold11> ("LatoBold11", 0xffffffff, latoBold, mplus1Bold, 11.0f, 0.1f),
    labelStyle<ZORVATextLNFLatoBoldWide11> ("LatoBoldWide11", 0xffffffff, latoBold, mplus1Bold, 11.0f, 0.2f),
    labelStyle<ZORVATextLNFLatoBold12> ("LatoBold12", 0xffffffff, latoBold, mplus1Bold, 12.0f, 0.1f),
};

class LabelStyles : public UiTest
{
protected:
    juce::ValueTree appState = makeAppState();
    juce::Label label { "label", "HHHH" };

    LabelStyles() { label.setSize (120, 40); }
};
} // namespace

TEST_F (LabelStyles, FontPerLanguage)
{
    for (const auto& style : labelStyles)
    {
        auto& lookAndFeel = style.getInstance (appState);

        // Covers a tree without a language and also clears the Japanese setting that the previous
        // style's round left behind.
        appState.removeProperty (AppStateKeys::UILanguage, nullptr);
        EXPECT_TRUE (fontIs (lookAndFeel.getLabelFont (label), style.latin, style.height, style.kerning)) << style.name << ", no language";

        for (const int language : { LanguageId::english, LanguageId::spanish, LanguageId::german, LanguageId::french })
        {
            appState.setProperty (AppStateKeys::UILanguage, language, nullptr);
            EXPECT_TRUE (fontIs (lookAndFeel.getLabelFont (label), style.latin, style.height, style.kerning)) << style.name << ", " << language;
        }

        appState.setProperty (AppStateKeys::UILanguage, LanguageId::japanese, nullptr);
        EXPECT_TRUE (fontIs (lookAndFeel.getLabelFont (label), style.japanese, style.height + 2.0f, style.kerning)) << style.name << ", Japanese";
    }
}

TEST_F (LabelStyles, TheStylesColourOverridesTheOwnersAtEveryPaint)
{
    for (const auto& style : labelStyles)
    {
        auto& lookAndFeel = style.getInstance (appState);
        label.setLookAndFeel (&lookAndFeel);
        // Set after the look and feel is attached, so red is what the label would draw if the
        // style did not replace it.
        label.setColour (juce::Label::textColourId, juce::Colours::red);

        // Painting has to come before the colour checks, because it is the paint that writes the
        // style's colour into the label.
        const auto image = render (label, [&] (juce::Graphics& g) { label.paintEntireComponent (g, false); });
        EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), style.colour) << style.name;
        // Glyph edges are blended, so the most opaque pixel is the one that shows the text colour
        // itself.
        EXPECT_TRUE (coloursMatch (mostOpaquePixel (image), style.colour)) << style.name << ": drawn in the style's colour";
        EXPECT_EQ (lookAndFeel.getTextColour().getARGB(), style.colour) << style.name;
        label.setLookAndFeel (nullptr);
    }
}

TEST_F (LabelStyles, OneInstancePerClassReadingTheFirstTree)
{
    auto& headline = ZORVATextLNFHeadline::getInstance (appState);
    const auto japanese = makeAppState (LanguageId::japanese);
    // The Japanese tree is ignored because the instance exists already. Had it been taken over,
    // the next check would find the Japanese face at 24 rather than Lato Black at 22.
    EXPECT_EQ (&ZORVATextLNFHeadline::getInstance (japanese), &headline);
    EXPECT_TRUE (fontIs (headline.getLabelFont (label), latoBlack, 22.0f, 0.11f)) << "still the first tree";

    // These two classes have equal rows in the table: white, Lato Bold, 12 high, kerning 0.1. The
    // casts give both pointers the common base type, without which they could not be compared.
    EXPECT_NE (static_cast<ZORVATextLNFBase*> (&ZORVATextLNFLatoBold12::getInstance (appState)),
               static_cast<ZORVATextLNFBase*> (&ZORVATextLNFSubHeadline::getInstance (appState)))
        << "two classes alike in behaviour, two instances";
}

TEST_F (LabelStyles, ALanguageChangeShowsAtTheNextPaint)
{
    auto& reg10 = ZORVATextLNFLatoReg10::getInstance (appState);
    label.setLookAndFeel (&reg10);
    // The bytes are UTF-8 and must be wrapped as such, since a plain char pointer is taken as
    // ASCII.
    label.setText (juce::CharPointer_UTF8 ("\xe8\xa8\x80\xe8\xaa\x9e"), juce::dontSendNotification); // two kanji

    const auto latin = render (label, [&] (juce::Graphics& g) { label.paintEntireComponent (g, false); });
    appState.setProperty (AppStateKeys::UILanguage, LanguageId::japanese, nullptr);
    const auto japanese = render (label, [&] (juce::Graphics& g) { label.paintEntireComponent (g, false); });

    // Lato has no kanji: only the Japanese face draws them.
    int latinInk = 0, japaneseInk = 0;
    // Both images come from the same label at the same size, so one set of bounds serves for both.
    // Each pixel more than half opaque adds 1.
    for (int y = 0; y < latin.getHeight(); ++y)
        for (int x = 0; x < latin.getWidth(); ++x)
        {
            latinInk += latin.getPixelAt (x, y).getAlpha() > 128;
            japaneseInk += japanese.getPixelAt (x, y).getAlpha() > 128;
        }
    // Latin ink need not be zero, because a missing glyph can still be drawn as a box.
    EXPECT_GT (japaneseInk, latinInk);
    label.setLookAndFeel (nullptr);
}
