#include "ui/skin/SkinFontFactory.h"

#include "localisation/Localisation.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"
#include "ui/skin/StyleRegistry.h"

#include <SkinData.h>

namespace tessary
{
namespace
{
struct FontFile
{
    const char* data;
    int size;
};

const FontFile alegreyaScBold { SkinData::AlegreyaSCBold_ttf, SkinData::AlegreyaSCBold_ttfSize };
const FontFile latoBold { SkinData::LatoBold_ttf, SkinData::LatoBold_ttfSize };
const FontFile latoBlack { SkinData::LatoBlack_ttf, SkinData::LatoBlack_ttfSize };
const FontFile latoRegular { SkinData::LatoRegular_ttf, SkinData::LatoRegular_ttfSize };
const FontFile mplus1Bold { SkinData::Mplus1Bold_otf, SkinData::Mplus1Bold_otfSize };
const FontFile mplus1Medium { SkinData::Mplus1Medium_otf, SkinData::Mplus1Medium_otfSize };

juce::Font makeSkinFont (const FontFile& latin, const FontFile& japanese, float height, float extraKerning,
                         int uiLanguage)
{
    const bool isJapanese = (uiLanguage == LanguageId::japanese);
    const auto& file = isJapanese ? japanese : latin;

    auto font = juce::Font (StyleRegistry::getInstance().getTypeface (file.data, file.size))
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
    return makeSkinFont (alegreyaScBold, mplus1Bold, height, extraKerning, uiLanguage);
}

juce::Font makeSkinBoldFont (float height, float extraKerning, int uiLanguage)
{
    return makeSkinFont (latoBold, mplus1Bold, height, extraKerning, uiLanguage);
}

juce::Font makeSkinBlackFont (float height, float extraKerning, int uiLanguage)
{
    return makeSkinFont (latoBlack, mplus1Bold, height, extraKerning, uiLanguage);
}

juce::Font makeSkinRegularFont (float height, float extraKerning, int uiLanguage)
{
    return makeSkinFont (latoRegular, mplus1Medium, height, extraKerning, uiLanguage);
}

int getUiLanguage (const juce::ValueTree& appState)
{
    const ScopedStateLock lock;
    return appState.getProperty (AppStateKeys::UILanguage, LanguageId::english);
}
} // namespace tessary
