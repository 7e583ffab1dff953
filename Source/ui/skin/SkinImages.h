#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tessary
{
/** One picture of the edition: its embedded PNG file and, once something has drawn it, the drawable decoded
    from that file. A full-window background decodes to tens of megabytes, so a picture is decoded only when
    it is first asked for, and a screen that no longer shows may let it go again. A screen that draws a picture
    at one size on every paint asks for it rendered at that size instead: only those pixels are kept, and they
    stay when the full-size decode is let go. Message thread. */
class SkinImage
{
public:
    /** The drawable, decoded from the embedded file on the first request while the skin is loaded; null while
        no skin is loaded or when the file does not decode (a failed file is not tried again until the skin
        is loaded anew). */
    juce::Drawable* get() const;

    /** The picture stretched over `width` × `height` pixels, rendered once and kept until another size is asked
        for or the skin is loaded anew; a decode made for it is not kept. Null while no skin is loaded, when the
        file does not decode or when either size is below one pixel. */
    juce::Image getRenderedAt (int width, int height) const;

    /** True while the drawable is held decoded. */
    bool isDecoded() const noexcept { return drawable != nullptr; }

    /** How many times the embedded file was decoded since the skin was loaded. */
    int getDecodeCount() const noexcept { return decodeCount; }

    /** Destroys the decoded drawable; the next request decodes the file again. A rendered picture stays. */
    void release() noexcept { drawable.reset(); }

private:
    friend struct SkinImages;

    const char* fileData = nullptr;
    int fileSize = 0;
    bool loaded = false;
    // Decoding on request fills these in for readers that hold the table as const.
    mutable bool undecodable = false;
    mutable int decodeCount = 0;
    mutable std::unique_ptr<juce::Drawable> drawable;
    mutable juce::Image rendered;

    std::unique_ptr<juce::Drawable> decode() const;
    void reset (bool loadedNow) noexcept;
};

/** The pictures of the edition. The skin makes the table usable when it is created (loadSkinImages) and
    empties it when it is destroyed (releaseSkinImages); the style registry owns it. Readers take an entry's
    drawable with get(), which decodes it on first use, and draw it with `juce::Drawable::drawWithin`; it is
    null while no skin exists. Message thread.

    @code
    if (auto* logo = getSkinImages().logo.get())
        logo->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
    @endcode */
struct SkinImages
{
    SkinImages();

    SkinImage logo;                        // 242 × 80, on transparent ground
    SkinImage panelTall;                   // 440 × 154 framed panel, not drawn
    SkinImage panelShort;                  // 440 × 133 framed panel, not drawn
    SkinImage successBackground;           // 2880 × 2048
    SkinImage dividerLine;                 // 620 × 2, opaque white
    SkinImage successIllustration;         // 1827 × 2442, every language but 2, 4, 5
    SkinImage successIllustrationGerman;   // 1827 × 2442, language 4
    SkinImage successIllustrationFrench;   // 1827 × 2442, language 5
    SkinImage successIllustrationJapanese; // 1827 × 2442, language 2
    SkinImage arrow;                       // 196 × 146, not drawn
    SkinImage settingsBackground;          // 1440 × 1024
    SkinImage webViewBackground;           // 2880 × 2048
    SkinImage primaryButton;               // 382 × 57 framed button plate
    SkinImage alertIcon;                   // 170 × 170 disc with an exclamation mark
    SkinImage versionPill;                 // 76 × 31 dark translucent pill

    /** Every entry, in the order in which they are loaded and released. */
    static constexpr SkinImage SkinImages::*entries[] = {
        &SkinImages::logo,
        &SkinImages::panelTall,
        &SkinImages::panelShort,
        &SkinImages::successBackground,
        &SkinImages::dividerLine,
        &SkinImages::successIllustration,
        &SkinImages::successIllustrationGerman,
        &SkinImages::successIllustrationFrench,
        &SkinImages::successIllustrationJapanese,
        &SkinImages::arrow,
        &SkinImages::settingsBackground,
        &SkinImages::webViewBackground,
        &SkinImages::primaryButton,
        &SkinImages::alertIcon,
        &SkinImages::versionPill,
    };

    /** Makes every entry usable, each decoded afresh on its next request. */
    void load();

    /** Destroys every decoded drawable and rendered picture, in table order, and leaves every entry null until
        the next load(). */
    void clear();
};

/** The table of the style registry. Message thread. */
SkinImages& getSkinImages();

/** Makes every entry usable: each is decoded from its embedded file when first drawn, and a drawable decoded
    before is replaced (destroyed). Message thread. */
void loadSkinImages();

/** Empties every entry, in table order. Message thread. */
void releaseSkinImages();
} // namespace tessary
