/*
 * These tests check the four functions that make the skin's fonts from a height, a kerning factor
 * and a language. One table pairs each function with its expected Latin and Japanese face, and
 * most tests run over that whole table. The rest check that typefaces are shared between fonts,
 * that a font survives the registry's shutdown and how the language is read from the state tree.
 */
#include "localisation/Localisation.h"
#include "ui/skin/SkinFontFactory.h"

#include "StyleTestSupport.h"

using namespace tessary;
using namespace tessary::test;

namespace
{
// One font function with the faces expected of it; the name only appears in failure messages.
struct FactoryCase
{
    const char* name;
    SkinFontFactory factory;
    Face latin, japanese;
};

// Title, bold and black differ in Latin but share one Japanese face; only regular has a lighter
// Japanese one.
const FactoryCase factories[] = {
    { "title", makeSkinTitleFont, alegreyaScBold, mplus1Bold },
    { "bold", makeSkinBoldFont, latoBold, mplus1Bold },
    { "black", makeSkinBlackFont, latoBlack, mplus1Bold },
    { "regular", makeSkinRegularFont, latoRegular, mplus1Medium },
};

using SkinFonts = UiTest;

void expectFace (const juce::Font& font, const Face& face, const std::string& context)
{
    EXPECT_EQ (font.getTypefaceName(), face.family) << context;
    EXPECT_EQ (font.getTypefaceStyle(), face.style) << context;
    // The first two checks read the names the font carries, while this one asks the typeface that
    // is really used for drawing, so a substituted face would show up here.
    EXPECT_EQ (font.getTypefacePtr()->getName(), face.family) << context << ": the embedded face itself";
}
} // namespace

TEST_F (SkinFonts, EachFactoryPicksItsFaceByLanguage)
{
    // The plain numbers and rawKeys show that an id need not be a known language: all of these get
    // the Latin face and no extra height.
    const int latinLanguages[] = { LanguageId::english, LanguageId::spanish, LanguageId::german, LanguageId::french,
                                   LanguageId::rawKeys, 0, -1, 6 };

    for (const auto& f : factories)
    {
        for (int language : latinLanguages)
        {
            const auto font = f.factory (11.0f, 0.11f, language);
            const auto context = std::string (f.name) + " in language " + std::to_string (language);
            expectFace (font, f.latin, context);
            EXPECT_FLOAT_EQ (font.getHeight(), 11.0f) << context;
            EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.11f) << context;
        }

        const auto font = f.factory (11.0f, 0.11f, LanguageId::japanese);
        const auto context = std::string (f.name) + " in Japanese";
        expectFace (font, f.japanese, context);
        EXPECT_FLOAT_EQ (font.getHeight(), 13.0f) << context << ": 2 pixels taller";
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.11f) << context << ": kerning applies in Japanese too";
    }
}

TEST_F (SkinFonts, HeightRules)
{
    // The 2 pixels for Japanese are added first and the sum is tested afterwards: a sum above 0
    // becomes the height, anything else leaves the default of 14. That is why a height of 0 gives
    // 2 in Japanese but 14 in English.
    const struct
    {
        float height;
        int language;
        float expected;
    } cases[] = {
        { 11.0f, LanguageId::english, 11.0f }, { 11.0f, LanguageId::japanese, 13.0f },
        { 0.0f, LanguageId::english, 14.0f },  // a typeface's font starts at 14
        { 0.0f, LanguageId::japanese, 2.0f },  // 0 + 2 is above 0
        { -2.0f, LanguageId::japanese, 14.0f }, // -2 + 2 is not
        { -5.0f, LanguageId::german, 14.0f },   { 12.5f, LanguageId::french, 12.5f },
        { 22.0f, LanguageId::japanese, 24.0f },
    };

    for (const auto& c : cases)
        for (const auto& f : factories)
            EXPECT_FLOAT_EQ (f.factory (c.height, 0.0f, c.language).getHeight(), c.expected)
                << f.name << " height " << c.height << " language " << c.language;
}

TEST_F (SkinFonts, KerningIsPassedOnUnchanged)
{
    for (const float kerning : { 0.0f, 0.05f, 0.2f, -0.1f })
        for (const auto& f : factories)
            for (const int language : { LanguageId::english, LanguageId::japanese })
                EXPECT_FLOAT_EQ (f.factory (12.0f, kerning, language).getExtraKerningFactor(), kerning) << f.name;
}

TEST_F (SkinFonts, ATypefaceIsMadeOncePerFile)
{
    // Comparing the pointers shows whether two fonts share one typeface object. Height, kerning
    // and a change between Latin languages must not make a new one; another face must.
    const auto first = makeSkinBoldFont (11.0f, 0.0f, LanguageId::english).getTypefacePtr();
    EXPECT_EQ (makeSkinBoldFont (20.0f, 0.3f, LanguageId::german).getTypefacePtr(), first);
    EXPECT_NE (makeSkinBlackFont (11.0f, 0.0f, LanguageId::english).getTypefacePtr(), first);
    // Bold and title use the same Japanese face, so they must share its typeface as well.
    EXPECT_EQ (makeSkinBoldFont (11.0f, 0.0f, LanguageId::japanese).getTypefacePtr(),
               makeSkinTitleFont (11.0f, 0.0f, LanguageId::japanese).getTypefacePtr());
}

TEST_F (SkinFonts, AFontOutlivesTheRegistry)
{
    const auto font = makeSkinRegularFont (12.0f, 0.0f, LanguageId::japanese);
    // The font was made before the shutdown and is measured after it, so it must hold its own
    // reference to the typeface.
    StyleRegistry::shutdown();
    EXPECT_GT (font.getStringWidthFloat ("Tessary"), 10.0f) << "the font keeps its typeface";
}

TEST_F (SkinFonts, TheLanguageComesFromTheTree)
{
    // A tree without the property counts as English.
    juce::ValueTree appState ("root");
    EXPECT_EQ (getUiLanguage (appState), LanguageId::english) << "missing";
    appState.setProperty ("UILanguage", LanguageId::japanese, nullptr);
    EXPECT_EQ (getUiLanguage (appState), LanguageId::japanese);
    appState.setProperty ("UILanguage", LanguageId::rawKeys, nullptr);
    EXPECT_EQ (getUiLanguage (appState), LanguageId::rawKeys) << "passed on unchanged";
}
