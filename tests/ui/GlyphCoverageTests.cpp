// Every character of a translation must have a glyph of its own in the faces that draw that language: the
// framework falls back to the face's missing-glyph box, not to another font. Checked with FreeType directly on
// the embedded files and through the fonts the factories make.

#include "localisation/Localisation.h"
#include "ui/skin/SkinFontFactory.h"

#include "UiTestSupport.h"

#include <SkinData.h>

#include <ft2build.h>
#include FT_FREETYPE_H

using namespace tessary;

namespace
{
struct FontFile
{
    const char* name;
    const char* data;
    int size;
};

/** The characters of a face's file that have no glyph of their own, among those of `text`. */
class FaceCoverage
{
public:
    explicit FaceCoverage (const FontFile& file)
    {
        FT_Init_FreeType (&library);
        FT_New_Memory_Face (library, reinterpret_cast<const FT_Byte*> (file.data), file.size, 0, &face);
    }

    ~FaceCoverage()
    {
        FT_Done_Face (face);
        FT_Done_FreeType (library);
    }

    bool isOpen() const { return face != nullptr; }

    juce::String missingCharacters (const juce::String& text) const
    {
        juce::String missing;

        for (auto c : text)
            if (! juce::CharacterFunctions::isWhitespace (c) && ! (isNoBreakSpace (c) ? isMapped (c) : hasOutline (c)))
                missing << c;

        return missing;
    }

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    // A no-break space draws nothing, as a space does: the face only has to know it.
    static bool isNoBreakSpace (juce::juce_wchar c) { return c == 0xa0 || c == 0x202f; }
    bool isMapped (juce::juce_wchar c) const { return FT_Get_Char_Index (face, (FT_ULong) c) != 0; }

    bool hasOutline (juce::juce_wchar c) const
    {
        const auto glyph = FT_Get_Char_Index (face, (FT_ULong) c);
        return glyph != 0 && FT_Load_Glyph (face, glyph, FT_LOAD_NO_SCALE) == 0 && face->glyph->outline.n_contours > 0;
    }
};

juce::StringPairArray translationTexts (int language)
{
    return juce::LocalisedStrings (getTranslationResource (language), false).getMappings();
}

struct LanguageFaces
{
    int language;
    std::vector<FontFile> faces;
};

const FontFile mplus1Bold { "M PLUS 1 Bold", SkinData::Mplus1Bold_otf, SkinData::Mplus1Bold_otfSize };
const FontFile mplus1Medium { "M PLUS 1 Medium", SkinData::Mplus1Medium_otf, SkinData::Mplus1Medium_otfSize };
const std::vector<FontFile> latinFaces {
    { "Alegreya SC Bold", SkinData::AlegreyaSCBold_ttf, SkinData::AlegreyaSCBold_ttfSize },
    { "Lato Bold", SkinData::LatoBold_ttf, SkinData::LatoBold_ttfSize },
    { "Lato Black", SkinData::LatoBlack_ttf, SkinData::LatoBlack_ttfSize },
    { "Lato Regular", SkinData::LatoRegular_ttf, SkinData::LatoRegular_ttfSize },
};

// Every translation names the Japanese language in Japanese; the language selector draws that name in the
// Japanese face whatever the interface language.
const juce::String languageNameInJapanese ("language_selections_txt_jp");

using GlyphCoverage = tessary::test::UiTest;
} // namespace

TEST_F (GlyphCoverage, EveryTextHasAGlyphPerCharacterInTheFacesOfItsLanguage)
{
    const LanguageFaces cases[] = {
        { LanguageId::japanese, { mplus1Bold, mplus1Medium } },
        { LanguageId::english, latinFaces },
        { LanguageId::spanish, latinFaces },
        { LanguageId::german, latinFaces },
        { LanguageId::french, latinFaces },
    };

    for (const auto& c : cases)
    {
        const auto texts = translationTexts (c.language);
        ASSERT_EQ (texts.size(), 134) << "language " << c.language;

        for (const auto& file : c.faces)
        {
            const FaceCoverage coverage (file);
            ASSERT_TRUE (coverage.isOpen()) << file.name;

            for (const auto& key : texts.getAllKeys())
            {
                if (c.language != LanguageId::japanese && key == languageNameInJapanese)
                    continue;

                EXPECT_EQ (coverage.missingCharacters (texts[key]), juce::String())
                    << file.name << ", language " << c.language << ", text " << key;
            }
        }
    }
}

TEST_F (GlyphCoverage, JapaneseTextsGetRealOutlinesThroughTheFactories)
{
    const auto texts = translationTexts (LanguageId::japanese);

    for (const auto factory : { makeSkinBoldFont, makeSkinRegularFont })
    {
        const auto typeface = factory (12.0f, 0.0f, LanguageId::japanese).getTypefacePtr();

        // The missing-glyph box, for comparison: a private-use character no face draws.
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        juce::Path box;
        typeface->getGlyphPositions (juce::String::charToString (0xf8ff), glyphs, offsets);
        typeface->getOutlineForGlyph (glyphs[0], box);

        for (const auto& key : texts.getAllKeys())
        {
            for (auto c : texts[key])
            {
                if (juce::CharacterFunctions::isWhitespace (c))
                    continue;

                juce::Path outline;
                glyphs.clearQuick();
                typeface->getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
                ASSERT_EQ (glyphs.size(), 1);
                EXPECT_TRUE (typeface->getOutlineForGlyph (glyphs[0], outline) && ! outline.isEmpty())
                    << key << ": U+" << juce::String::toHexString ((int) c);
                EXPECT_FALSE (outline.toString() == box.toString()) << key << ": U+" << juce::String::toHexString ((int) c);
            }
        }
    }
}
