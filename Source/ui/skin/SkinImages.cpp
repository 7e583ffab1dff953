#include "ui/skin/SkinImages.h"

#include "ui/skin/StyleRegistry.h"

#include <SkinData.h>

#include <iterator>

namespace tessary
{
namespace
{
struct EmbeddedImage
{
    const char* data;
    int size;
};

// In the order of SkinImages::entries.
const EmbeddedImage embeddedImages[] = {
    { SkinData::Logo_png, SkinData::Logo_pngSize },
    { SkinData::PanelTall_png, SkinData::PanelTall_pngSize },
    { SkinData::PanelShort_png, SkinData::PanelShort_pngSize },
    { SkinData::SuccessBackground_png, SkinData::SuccessBackground_pngSize },
    { SkinData::DividerLine_png, SkinData::DividerLine_pngSize },
    { SkinData::SuccessIllustration_png, SkinData::SuccessIllustration_pngSize },
    { SkinData::SuccessIllustrationGerman_png, SkinData::SuccessIllustrationGerman_pngSize },
    { SkinData::SuccessIllustrationFrench_png, SkinData::SuccessIllustrationFrench_pngSize },
    { SkinData::SuccessIllustrationJapanese_png, SkinData::SuccessIllustrationJapanese_pngSize },
    { SkinData::Arrow_png, SkinData::Arrow_pngSize },
    { SkinData::SettingsBackground_png, SkinData::SettingsBackground_pngSize },
    { SkinData::WebViewBackground_png, SkinData::WebViewBackground_pngSize },
    { SkinData::PrimaryButton_png, SkinData::PrimaryButton_pngSize },
    { SkinData::AlertIcon_png, SkinData::AlertIcon_pngSize },
    { SkinData::VersionPill_png, SkinData::VersionPill_pngSize },
};

static_assert (std::size (embeddedImages) == std::size (SkinImages::entries));
} // namespace

juce::Drawable* SkinImage::get() const
{
    if (drawable == nullptr && loaded && ! undecodable)
    {
        drawable = juce::Drawable::createFromImageData (fileData, (size_t) fileSize);
        undecodable = (drawable == nullptr);
    }

    return drawable.get();
}

SkinImages::SkinImages()
{
    for (size_t i = 0; i < std::size (entries); ++i)
    {
        auto& image = this->*entries[i];
        image.fileData = embeddedImages[i].data;
        image.fileSize = embeddedImages[i].size;
    }
}

void SkinImages::load()
{
    for (auto entry : entries)
    {
        auto& image = this->*entry;
        image.release();
        image.loaded = true;
        image.undecodable = false;
    }
}

void SkinImages::clear()
{
    for (auto entry : entries)
    {
        auto& image = this->*entry;
        image.release();
        image.loaded = false;
    }
}

SkinImages& getSkinImages()
{
    return StyleRegistry::getInstance().getSkinImages();
}

void loadSkinImages()
{
    getSkinImages().load();
}

void releaseSkinImages()
{
    getSkinImages().clear();
}
} // namespace tessary
