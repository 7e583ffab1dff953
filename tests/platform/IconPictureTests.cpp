// The icon picture drawn at a tray's size: each pixel the premultiplied mean of what it covers, checked against
// the mean over a grid fine enough that every pixel of both sizes is a whole block of its cells.
#include "platform/system/IconPicture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numeric>
#include <random>

using tessary::platform::IconPicture;

namespace
{
int channelOf (std::uint32_t word, int shift)
{
    return int ((word >> shift) & 0xffu);
}

/** The picture at `side` x `side`, premultiplied, by averaging over the grid of lcm (picture side, side) cells. */
std::vector<std::array<double, 4>> referenceScaled (const IconPicture& picture, int side)
{
    const int cells = std::lcm (picture.width, side);
    const int perSource = cells / picture.width;
    const int perOutput = cells / side;
    std::vector<std::array<double, 4>> scaled (std::size_t (side * side));

    for (int y = 0; y < cells; ++y)
    {
        for (int x = 0; x < cells; ++x)
        {
            const auto word = picture.pixels[std::size_t ((y / perSource) * picture.width + x / perSource)];
            const double alpha = channelOf (word, 24) / 255.0;
            auto& target = scaled[std::size_t ((y / perOutput) * side + x / perOutput)];
            const double share = 1.0 / (perOutput * perOutput);
            target[0] += share * alpha;
            target[1] += share * alpha * channelOf (word, 16) / 255.0;
            target[2] += share * alpha * channelOf (word, 8) / 255.0;
            target[3] += share * alpha * channelOf (word, 0) / 255.0;
        }
    }

    return scaled;
}

IconPicture randomPicture (int side, unsigned seed)
{
    std::mt19937 generator (seed);
    IconPicture picture { side, side, {} };

    // Whole transparent and opaque pixels beside partial ones, as an icon's edges have them.
    for (int i = 0; i < side * side; ++i)
    {
        const auto kind = generator() % 3;
        const std::uint32_t alpha = kind == 0 ? 0u : kind == 1 ? 255u : generator() % 256;
        picture.pixels.push_back (alpha << 24 | (generator() & 0xffffffu));
    }

    return picture;
}
} // namespace

TEST (IconPicture, ScaledToASquareIsTheMeanOfWhatEachPixelCovers)
{
    const struct
    {
        int from, to;
    } sizes[] = { { 64, 64 }, { 64, 32 }, { 64, 24 }, { 64, 22 }, { 64, 30 }, { 3, 2 }, { 12, 30 }, { 2, 4 }, { 64, 1 } };

    for (const auto& size : sizes)
    {
        const auto picture = randomPicture (size.from, unsigned (size.from * 100 + size.to));
        const auto scaled = picture.scaledToSquare (size.to);
        const auto reference = referenceScaled (picture, size.to);
        ASSERT_EQ (scaled.size(), reference.size()) << size.from << " to " << size.to;

        for (std::size_t i = 0; i < scaled.size(); ++i)
        {
            const int shifts[] = { 24, 16, 8, 0 };

            for (std::size_t c = 0; c < 4; ++c)
                ASSERT_NEAR (channelOf (scaled[i], shifts[c]), reference[i][c] * 255.0, 0.5 + 1e-9)
                    << size.from << " to " << size.to << ", pixel " << i << ", channel " << c;
        }
    }
}

TEST (IconPicture, TransparentPixelsLendNoColourToTheirNeighbours)
{
    // Opaque red beside fully transparent green: the mean is half-transparent red, not a brownish mix.
    const IconPicture picture { 2, 2, { 0xffff0000u, 0x0000ff00u, 0xffff0000u, 0x0000ff00u } };
    const auto scaled = picture.scaledToSquare (1);
    ASSERT_EQ (scaled.size(), 1u);
    EXPECT_EQ (channelOf (scaled[0], 24), 128);
    EXPECT_EQ (channelOf (scaled[0], 16), 128);
    EXPECT_EQ (channelOf (scaled[0], 8), 0);
    EXPECT_EQ (channelOf (scaled[0], 0), 0);
}

TEST (IconPicture, NothingToScale)
{
    EXPECT_TRUE (IconPicture {}.scaledToSquare (24).empty());
    EXPECT_TRUE ((IconPicture { 2, 2, { 0u, 0u, 0u } }.scaledToSquare (24).empty())) << "fewer pixels than its size";
    EXPECT_TRUE ((IconPicture { 1, 1, { 0xffffffffu } }.scaledToSquare (0).empty()));
}
