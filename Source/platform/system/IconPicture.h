#pragma once

#include <cstdint>
#include <vector>

namespace tessary::platform
{
/** A picture for the desktop to show (an icon): 32-bit ARGB words, row by row from the top, colours not
    premultiplied by alpha (as a PNG decoder gives them).

    @code
    const auto shown = picture.scaledToSquare (24); // premultiplied ARGB words, 24 x 24
    @endcode
*/
struct IconPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool isEmpty() const noexcept { return width <= 0 || height <= 0 || pixels.size() != std::size_t (width) * std::size_t (height); }

    /** The picture drawn into a square of `side` pixels, each the mean of the part of the picture it covers
        (weighted by the share of each source pixel it covers), averaged with premultiplied alpha so that the
        colour of transparent pixels never bleeds into the edges. Premultiplied ARGB words; empty for an empty
        picture or a side below 1. */
    std::vector<std::uint32_t> scaledToSquare (int side) const;
};
} // namespace tessary::platform
