/*
 * Scales a picture to a square by area averaging: an output pixel is the weighted mean of the
 * source pixels under it. sharesAlong() works out the weights for each axis alone, and
 * scaledToSquare() multiplies a row's weight by a column's. The axes scale independently, so a
 * picture that is not square is stretched. Source colours are weighted by their alpha and stay so
 * in the result, which is premultiplied, with alpha in the top byte.
 */
#include "platform/system/IconPicture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessary::platform
{
namespace
{
/** A source pixel and the share of one output pixel's span that it covers. */
struct Share
{
    int index;
    double weight;
};

/** For each of `outputs` output pixels along one axis, the source pixels (of `inputs`) under it and their
    shares, which sum to 1. */
std::vector<std::vector<Share>> sharesAlong (int inputs, int outputs)
{
    // With 3 inputs and 2 outputs the span is 1.5: output 0 takes pixel 0 at 0.667 and half of
    // pixel 1 at 0.333, output 1 the other half and pixel 2. When enlarging, the span is below 1
    // and an output may lie within a single pixel.
    const double span = double (inputs) / outputs;
    std::vector<std::vector<Share>> shares (static_cast<std::size_t> (outputs));

    for (int output = 0; output < outputs; ++output)
    {
        const double start = output * span;
        const double end = start + span;

        for (int input = int (std::floor (start)); input < inputs && input < end; ++input)
        {
            const double covered = std::min (end, input + 1.0) - std::max (start, double (input));

            if (covered > 0.0)
                shares[std::size_t (output)].push_back ({ input, covered / span });
        }
    }

    return shares;
}

std::uint32_t channel (std::uint32_t word, int shift)
{
    return (word >> shift) & 0xffu;
}

constexpr std::array<int, 3> colourShifts { 16, 8, 0 };
} // namespace

std::vector<std::uint32_t> IconPicture::scaledToSquare (int side) const
{
    // Turns away a side below 1 before sharesAlong() would divide by it.
    if (isEmpty() || side < 1)
        return {};

    const auto columns = sharesAlong (width, side);
    const auto rows = sharesAlong (height, side);
    std::vector<std::uint32_t> scaled;
    scaled.reserve (std::size_t (side) * std::size_t (side));

    for (const auto& row : rows)
    {
        for (const auto& column : columns)
        {
            // Sums of alpha and of colour times alpha, in 0..1 per channel.
            double alpha = 0.0;
            std::array<double, 3> colour {};

            for (const auto& [y, rowWeight] : row)
            {
                for (const auto& [x, columnWeight] : column)
                {
                    const auto word = pixels[std::size_t (y) * std::size_t (width) + std::size_t (x)];
                    const double weight = rowWeight * columnWeight;
                    // An opaque red and a fully transparent pixel at weight 0.5 each give alpha
                    // 0.5 and red 0.5, hence 0x80800000; the hidden colour of the transparent one
                    // adds nothing.
                    const double opacity = channel (word, 24) / 255.0;
                    alpha += weight * opacity;

                    for (std::size_t c = 0; c < colour.size(); ++c)
                        colour[c] += weight * opacity * channel (word, colourShifts[c]) / 255.0;
                }
            }

            const auto toByte = [] (double value) { return std::uint32_t (std::lround (std::clamp (value, 0.0, 1.0) * 255.0)); };
            auto word = toByte (alpha) << 24;

            for (std::size_t c = 0; c < colour.size(); ++c)
                word |= std::min (toByte (colour[c]), toByte (alpha)) << colourShifts[c];

            scaled.push_back (word);
        }
    }

    return scaled;
}
} // namespace tessary::platform
