// The built-in SH-HRIR WAV files, compiled into the program from resources/WAV/DefaultHead/SH.
#pragma once

#include <cstddef>
#include <span>

namespace spatial
{
struct EmbeddedHrirAsset
{
    const char* name;
    const unsigned char* bytes;
    std::size_t size;
};

/** The three embedded files, orders 1 to 3. */
std::span<const EmbeddedHrirAsset> GetEmbeddedHrirAssets();
} // namespace spatial
