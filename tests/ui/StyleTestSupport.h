#pragma once

#include "state/AppKeys.h"
#include "ui/skin/SkinFontFactory.h"

#include "UiTestSupport.h"

#include <functional>
#include <initializer_list>
#include <string>

namespace tessary::test
{
/** Styles draw at four times their size here, so that one-pixel lines and text stems cover whole pixels. */
constexpr int renderScale = 4;

/** What `draw` paints for `component`, on transparent ground, at renderScale. */
inline juce::Image render (const juce::Component& component, const std::function<void (juce::Graphics&)>& draw)
{
    // The framework makes no image of zero size: a component without width gets a one-pixel strip.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()) * renderScale,
                       juce::jmax (1, component.getHeight()) * renderScale, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) renderScale));
    draw (g);
    return image;
}

/** What a look-and-feel call paints into a component-sized area of width x height, at renderScale. */
inline juce::Image renderArea (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Component area;
    area.setSize (width, height);
    return render (area, draw);
}

/** The pixel of a rendered image at (x, y) in component coordinates. */
inline juce::Colour pixelAt (const juce::Image& image, float x, float y)
{
    return image.getPixelAt ((int) (x * renderScale), (int) (y * renderScale));
}

/** The most opaque pixel of an image: for text, a pixel inside a stem, in the text's own colour. */
inline juce::Colour mostOpaquePixel (const juce::Image& image)
{
    juce::Colour best (0x00000000);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto pixel = image.getPixelAt (x, y); pixel.getAlpha() > best.getAlpha())
                best = pixel;
    return best;
}

inline bool isBlank (const juce::Image& image)
{
    return mostOpaquePixel (image).getAlpha() == 0;
}

/** Colours equal within 2 per channel (premultiplied storage rounds translucent ones); a fully transparent
    colour matches any transparent pixel. */
inline ::testing::AssertionResult coloursMatch (juce::Colour actual, juce::uint32 expectedArgb)
{
    const juce::Colour expected (expectedArgb);
    const auto close = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 2; };

    if (expected.getAlpha() == 0 ? actual.getAlpha() == 0
                                 : close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed())
                                       && close (actual.getGreen(), expected.getGreen())
                                       && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "0x" << actual.toString() << " is not 0x" << expected.toString();
}

/** A tree with the given interface language, or none. */
inline juce::ValueTree makeAppState (int language = 0)
{
    juce::ValueTree tree ("root");
    if (language != 0)
        tree.setProperty (AppStateKeys::UILanguage, language, nullptr);
    return tree;
}

/** A typeface's family and style, as the name tables of the committed font files give them. */
struct Face
{
    const char* family;
    const char* style;
};

constexpr Face alegreyaScBold { "Alegreya SC", "Bold" };
constexpr Face latoBold { "Lato", "Bold" };
constexpr Face latoBlack { "Lato", "Black" };
constexpr Face latoRegular { "Lato", "Regular" };
constexpr Face mplus1Bold { "M PLUS 1", "Bold" };
constexpr Face mplus1Medium { "M PLUS 1", "Medium" };

/** A font's face, height and extra kerning. */
inline ::testing::AssertionResult fontIs (const juce::Font& font, const Face& face, float height, float kerning)
{
    if (font.getTypefaceName() == face.family && font.getTypefaceStyle() == face.style
        && std::abs (font.getHeight() - height) < 1.0e-4f && std::abs (font.getExtraKerningFactor() - kerning) < 1.0e-6f)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << font.getTypefaceName() << " " << font.getTypefaceStyle() << " "
                                         << font.getHeight() << " kerning " << font.getExtraKerningFactor();
}

/** Where a button's picture goes in one state, and how opaque it is drawn there. */
struct PlacementCase
{
    const char* name;
    bool highlighted, down;
    juce::Rectangle<float> area;
    float opacity;
};

/** For every case: `placement (highlighted, down)` answers the case's area and opacity, and what
    `drawBackground (g, highlighted, down)` paints for `button` has that opacity at `probe`, a point in button
    coordinates where the picture itself is opaque. */
template <typename Placement, typename DrawBackground>
void expectPlacements (const juce::Component& button, std::initializer_list<PlacementCase> cases,
                       juce::Point<float> probe, Placement placement, DrawBackground drawBackground)
{
    for (const auto& c : cases)
    {
        const auto [area, opacity] = placement (c.highlighted, c.down);
        EXPECT_EQ (area, c.area) << c.name;
        EXPECT_FLOAT_EQ (opacity, c.opacity) << c.name;

        const auto image = render (button, [&] (juce::Graphics& g) { drawBackground (g, c.highlighted, c.down); });
        EXPECT_NEAR (pixelAt (image, probe.x, probe.y).getFloatAlpha(), c.opacity, 0.01f) << c.name;
    }
}
} // namespace tessary::test
