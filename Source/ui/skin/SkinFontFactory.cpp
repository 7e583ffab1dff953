/*
 * Turns a height, a kerning factor and a language into a font. Each public factory names a Latin
 * and a Japanese face list, and makeSkinFont picks one of them by language, fetches the shared
 * typeface from the style registry and applies kerning and height. Going the other way, the line
 * spacing is read back from the typeface that a font carries, and the interface language comes
 * from the state tree under its lock.
 */
#include "ui/skin/SkinFontFactory.h"

#include "localisation/Localisation.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"
#include "ui/skin/FallbackTypeface.h"
#include "ui/skin/StyleRegistry.h"

#include <SkinData.h>

namespace tessary
{
namespace
{
using FontFile = StyleRegistry::FontFile;

// The registry recognises a font file by the address of its data, so every list below has to reuse
// these entries rather than point at a second copy of the same bytes.
const FontFile alegreyaScBold { SkinData::AlegreyaSCBold_ttf, SkinData::AlegreyaSCBold_ttfSize };
const FontFile latoBold { SkinData::LatoBold_ttf, SkinData::LatoBold_ttfSize };
const FontFile latoBlack { SkinData::LatoBlack_ttf, SkinData::LatoBlack_ttfSize };
const FontFile latoRegular { SkinData::LatoRegular_ttf, SkinData::LatoRegular_ttfSize };
const FontFile mplus1Bold { SkinData::Mplus1Bold_otf, SkinData::Mplus1Bold_otfSize };
const FontFile mplus1Medium { SkinData::Mplus1Medium_otf, SkinData::Mplus1Medium_otfSize };

/* Each face, then the faces that draw the characters it has no glyph for: the other script's face of the
   same weight (Japanese in a Latin text, Latin signs such as "●" in a Japanese one), and for the title face
   first Lato Bold, for the bullets and signs it lacks. */
using Faces = std::vector<FontFile>;
// The lists copy the entries above and must stay below them, since globals of one source file are
// initialised from top to bottom. The registry keys a combined typeface by the first file alone,
// so two lists that start with the same file must not differ in the rest.
const Faces alegreyaScBoldFaces { alegreyaScBold, latoBold, mplus1Bold };
const Faces latoBoldFaces { latoBold, mplus1Bold };
const Faces latoBlackFaces { latoBlack, mplus1Bold };
const Faces latoRegularFaces { latoRegular, mplus1Medium };
// Serves the title, bold and black factories alike, so in Japanese these three share one typeface
// and differ only in the height and kerning asked for.
const Faces mplus1BoldFaces { mplus1Bold, latoBold };
const Faces mplus1MediumFaces { mplus1Medium, latoRegular };

juce::Font makeSkinFont (const Faces& latin, const Faces& japanese, float height, float extraKerning, int uiLanguage)
{
    const bool isJapanese = (uiLanguage == LanguageId::japanese);

    auto font = juce::Font (StyleRegistry::getInstance().getTypefaceWithFallbacks (isJapanese ? japanese : latin))
                    .withExtraKerningFactor (extraKerning);

    if (isJapanese)
        height += japaneseExtraHeight;

    if (height > 0.0f)
        font.setHeight (height);

    return font;
}
} // namespace

juce::Font makeSkinTitleFont (float height, float extraKerning, int uiLanguage)
{
    return makeSkinFont (alegreyaScBoldFaces, mplus1BoldFaces, height, extraKerning, uiLanguage);
}

juce::Font makeSkinBoldFont (float height, float extraKerning, int uiLanguage)
{
    return makeSkinFont (latoBoldFaces, mplus1BoldFaces, height, extraKerning, uiLanguage);
}

juce::Font makeSkinBlackFont (float height, float extraKerning, int uiLanguage)
{
    return makeSkinFont (latoBlackFaces, mplus1BoldFaces, height, extraKerning, uiLanguage);
}

juce::Font makeSkinRegularFont (float height, float extraKerning, int uiLanguage)
{
    return makeSkinFont (latoRegularFaces, mplus1MediumFaces, height, extraKerning, uiLanguage);
}

float getSkinLineSpacing (const juce::Font& font)
{
    // Holds a reference for the whole function, so the raw pointer taken from it below stays
    // valid.
    const auto typeface = font.getTypefacePtr();
    const auto* skinTypeface = dynamic_cast<const FallbackTypeface*> (typeface.get());
    return skinTypeface != nullptr ? skinTypeface->getLineSpacing() : 1.0f;
}

int getUiLanguage (const juce::ValueTree& appState)
{
    const ScopedStateLock lock;
    // The value is converted to an integer before the lock is released, because the return value
    // is built before the local lock is destroyed.
    return appState.getProperty (AppStateKeys::UILanguage, LanguageId::english);
}
} // namespace tessary
