/*
 * Decodes embedded pictures on demand and keeps up to two independent results for each: the
 * full-size drawable and one rendering at the last size asked for. The table's constructor ties
 * members to files by position, and load() and clear() send every entry through reset(), which
 * drops both results and opens or closes the entry for decoding. The free functions act on the
 * table inside the style registry. The const getters change these caches without a lock, so all
 * calls must stay on one thread.
 */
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

// Compares only the lengths. Two rows in the wrong order would still compile and show the wrong
// picture, so a new picture needs the same position in both tables.
static_assert (std::size (embeddedImages) == std::size (SkinImages::entries));
} // namespace

juce::Drawable* SkinImage::get() const
{
    if (drawable == nullptr)
        drawable = decode();

    return drawable.get();
}

juce::Image SkinImage::getRenderedAt (int width, int height) const
{
    if (width < 1 || height < 1)
        return {};

    // The copy handed out shares its pixels with the kept image, so a caller must not draw into
    // it.
    if (rendered.isValid() && rendered.getWidth() == width && rendered.getHeight() == height)
        return rendered;

    // Borrows the full-size drawable when get() has already made one. Otherwise the decode lives
    // in this local and dies on return: a 2880 × 2048 picture at 4 bytes a pixel would hold about
    // 23.6 MB.
    const auto decodedHere = drawable == nullptr ? decode() : nullptr;
    const auto* picture = decodedHere != nullptr ? decodedHere.get() : drawable.get();

    if (picture == nullptr)
        return {};

    // Starts out transparent, so the see-through parts of the picture stay see-through.
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        // The inner block destroys the Graphics, and so finishes the drawing, before the image is
        // kept.
        juce::Graphics g (image);
        picture->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    }
    rendered = image;
    return rendered;
}

std::unique_ptr<juce::Drawable> SkinImage::decode() const
{
    if (! loaded || undecodable)
        return nullptr;

    ++decodeCount;
    auto decoded = juce::Drawable::createFromImageData (fileData, (size_t) fileSize);
    // Remembers a failure so that a broken file is not decoded again on every paint. The counter
    // above has already counted the attempt.
    undecodable = (decoded == nullptr);
    return decoded;
}

void SkinImage::reset (bool loadedNow) noexcept
{
    release();
    rendered = {};
    loaded = loadedNow;
    undecodable = false;
    decodeCount = 0;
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
        (this->*entry).reset (true);
}

void SkinImages::clear()
{
    for (auto entry : entries)
        (this->*entry).reset (false);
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
