/*
 * These tests follow the table of skin pictures through its life: empty until loadSkinImages, each
 * entry decoded on its first get, single entries let go of by release, and all of them emptied by
 * releaseSkinImages. The table is shared state reached through getSkinImages, so each test loads
 * it before it looks at a decoded picture. A get on a loaded entry decodes it, which is why
 * isDecoded is asked before get wherever both are checked. The last tests look at single pixels
 * and at pictures rendered to a given size.
 */
#include "ui/skin/SkinImages.h"

#include "UiTestSupport.h"

#include <vector>

using namespace tessary;

namespace
{
using SkinImageTable = tessary::test::UiTest;

struct ImageCase
{
    const char* name;
    // A pointer to member rather than to an entry, so that one constant table can be applied to
    // the shared pictures after every load and release.
    SkinImage SkinImages::*entry;
    int width, height;
};

// One line for each entry, with its size in pixels; the first test compares the count with
// SkinImages::entries, so a new picture needs a line here.
const ImageCase imageCases[] = {
    { "logo", &SkinImages::logo, 242, 80 },
    { "tall panel", &SkinImages::panelTall, 440, 154 },
    { "short panel", &SkinImages::panelShort, 440, 133 },
    { "success background", &SkinImages::successBackground, 2880, 2048 },
    { "divider line", &SkinImages::dividerLine, 620, 2 },
    { "success illustration", &SkinImages::successIllustration, 1827, 2442 },
    { "German illustration", &SkinImages::successIllustrationGerman, 1827, 2442 },
    { "French illustration", &SkinImages::successIllustrationFrench, 1827, 2442 },
    { "Japanese illustration", &SkinImages::successIllustrationJapanese, 1827, 2442 },
    { "arrow", &SkinImages::arrow, 196, 146 },
    { "settings background", &SkinImages::settingsBackground, 1440, 1024 },
    { "web view background", &SkinImages::webViewBackground, 2880, 2048 },
    { "primary button", &SkinImages::primaryButton, 382, 57 },
    { "alert icon", &SkinImages::alertIcon, 170, 170 },
    { "version pill", &SkinImages::versionPill, 76, 31 },
};

/** The colour at (x, y) of a drawable drawn at its own size on transparent ground. */
juce::Colour colourAt (const juce::Drawable& drawable, int x, int y)
{
    // The image is exactly as large as the drawable and starts fully transparent, so an alpha of 0
    // means that the picture leaves that pixel uncovered. The coordinates must lie within this
    // size.
    const auto size = drawable.getDrawableBounds().toNearestInt();
    juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    juce::Graphics g (image);
    drawable.draw (g, 1.0f);
    return image.getPixelAt (x, y);
}
} // namespace

TEST_F (SkinImageTable, LoadDecodesEachEntryAtItsPixelSizeWhenFirstAskedFor)
{
    ASSERT_EQ (std::size (SkinImages::entries), std::size (imageCases));
    // This relies on the table being empty when the test starts, before any load.
    for (const auto& c : imageCases)
        EXPECT_EQ ((getSkinImages().*c.entry).get(), nullptr) << c.name << ": empty before the skin loads it";

    loadSkinImages();

    // A loop of its own, ahead of the one that calls get: the first get would decode the entry.
    for (const auto& c : imageCases)
        EXPECT_FALSE ((getSkinImages().*c.entry).isDecoded()) << c.name << ": not decoded before it is drawn";

    for (const auto& c : imageCases)
    {
        const auto* drawable = (getSkinImages().*c.entry).get();
        ASSERT_NE (drawable, nullptr) << c.name;
        EXPECT_EQ (drawable->getDrawableBounds(), juce::Rectangle<float> (0.0f, 0.0f, (float) c.width, (float) c.height))
            << c.name;
    }
}

TEST_F (SkinImageTable, ReleaseEmptiesEveryEntryAndASecondLoadRefillsThem)
{
    loadSkinImages();
    ASSERT_NE (getSkinImages().logo.get(), nullptr);
    // The logo is decoded at this point, so the load has something to drop.
    loadSkinImages();
    EXPECT_FALSE (getSkinImages().logo.isDecoded()) << "a second load drops what the first decoded";
    EXPECT_NE (getSkinImages().logo.get(), nullptr);

    releaseSkinImages();
    for (const auto& c : imageCases)
    {
        // Asked before get, so that a failed decode attempt on the next line cannot influence it.
        EXPECT_FALSE ((getSkinImages().*c.entry).isDecoded()) << c.name;
        EXPECT_EQ ((getSkinImages().*c.entry).get(), nullptr) << c.name << ": not decoded without a skin";
    }

    loadSkinImages();
    for (const auto& c : imageCases)
        EXPECT_NE ((getSkinImages().*c.entry).get(), nullptr) << c.name;
}

TEST_F (SkinImageTable, AnEntryLetGoOfIsDecodedAgainAtItsNextRequest)
{
    loadSkinImages();
    // Kept to show later that the other entries still hold the very same drawables, not equal ones
    // decoded again.
    std::vector<const juce::Drawable*> decoded;
    for (const auto& c : imageCases)
        decoded.push_back ((getSkinImages().*c.entry).get());

    auto& background = getSkinImages().settingsBackground;
    // The bounds are copied by value, since release lets go of the drawable they come from.
    const auto first = background.get()->getDrawableBounds();

    background.release();
    EXPECT_FALSE (background.isDecoded());

    // The others are left as they are: still decoded, the same drawables.
    for (size_t i = 0; i < std::size (imageCases); ++i)
    {
        const auto& other = getSkinImages().*imageCases[i].entry;
        // Entries are told apart by address, so the released one is skipped whatever its place in
        // the table.
        if (&other == &background)
            continue;
        EXPECT_TRUE (other.isDecoded()) << imageCases[i].name;
        EXPECT_EQ (other.get(), decoded[i]) << imageCases[i].name;
    }

    ASSERT_NE (background.get(), nullptr);
    EXPECT_TRUE (background.isDecoded());
    EXPECT_EQ (background.get()->getDrawableBounds(), first);
}

TEST_F (SkinImageTable, PicturesAreOpaqueTranslucentOrCutOutWhereTheScreensNeedIt)
{
    loadSkinImages();
    const auto& images = getSkinImages();

    EXPECT_EQ (colourAt (*images.dividerLine.get(), 0, 0), juce::Colours::white) << "opaque white line";
    // The last pixel of the 620 by 2 line, so both ends are checked.
    EXPECT_EQ (colourAt (*images.dividerLine.get(), 619, 1), juce::Colours::white);
    // x 85 is the middle of the 170 pixel icon. At y 60 the column meets the cut-out mark, at y 20
    // the disc above it.
    EXPECT_EQ (colourAt (*images.alertIcon.get(), 85, 60).getAlpha(), 0) << "the exclamation mark is cut out";
    EXPECT_EQ (colourAt (*images.alertIcon.get(), 85, 20), juce::Colours::white) << "the disc above the mark";
    EXPECT_EQ (colourAt (*images.alertIcon.get(), 2, 2).getAlpha(), 0) << "outside the disc";
    EXPECT_EQ (colourAt (*images.logo.get(), 1, 1).getAlpha(), 0) << "the logo's transparent ground";

    // The centre of the 76 by 31 pill.
    const auto pill = colourAt (*images.versionPill.get(), 38, 15);
    EXPECT_GT (pill.getAlpha(), 0);
    EXPECT_LT (pill.getAlpha(), 0xff) << "translucent";
    EXPECT_LT (pill.getBrightness(), 0.2f) << "dark";
}

TEST_F (SkinImageTable, ARenderedPictureIsDecodedOnceForItsSizeAndOutlivesTheDecode)
{
    loadSkinImages();
    auto& background = getSkinImages().webViewBackground;
    // The tests below compare this count before and after each request, which tells a cached
    // picture from a new decode.
    const auto decodes = [&] { return background.getDecodeCount(); };
    ASSERT_EQ (decodes(), 0);

    const auto picture = background.getRenderedAt (720, 512);
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 720, 512));
    EXPECT_EQ (decodes(), 1);
    EXPECT_FALSE (background.isDecoded()) << "the full-size decode made for it is not kept";

    // juce::Image compares the shared pixel data, not the colours, so equality here means the same
    // picture handed out again.
    EXPECT_EQ (background.getRenderedAt (720, 512), picture) << "the same pixels again, not rendered anew";
    background.release();
    EXPECT_EQ (background.getRenderedAt (720, 512), picture) << "letting go of the decode keeps the rendered picture";
    EXPECT_EQ (decodes(), 1);

    ASSERT_NE (background.get(), nullptr);
    EXPECT_EQ (decodes(), 2) << "the drawable is decoded on its own request";
    // The get above left the full-size drawable in place, so this size is rendered from it and the
    // count stays at 2.
    const auto larger = background.getRenderedAt (1440, 1024);
    EXPECT_EQ (larger.getBounds(), juce::Rectangle<int> (0, 0, 1440, 1024)) << "another size is rendered anew";
    EXPECT_EQ (decodes(), 2) << "from the drawable already held";

    // A zero or negative side gives an invalid image instead of a picture.
    for (const auto size : { juce::Point<int> (0, 512), juce::Point<int> (720, 0), juce::Point<int> (-720, -512) })
        EXPECT_FALSE (background.getRenderedAt (size.x, size.y).isValid()) << size.toString();

    loadSkinImages();
    EXPECT_EQ (decodes(), 0) << "counted from the skin's load";
    // `larger` still holds the old pixels, so the new picture cannot have taken over their address
    // and compare equal by accident.
    EXPECT_NE (background.getRenderedAt (1440, 1024), larger) << "a new load renders anew";
    releaseSkinImages();
    EXPECT_FALSE (background.getRenderedAt (1440, 1024).isValid()) << "nothing without a skin";
}
