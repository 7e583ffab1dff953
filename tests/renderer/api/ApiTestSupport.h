// Small helpers shared by the renderer API tests.
#pragma once

#include "renderer/api/SpatialAudioApiImpl.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <vector>

namespace spatial::test
{
/** A renderer made through the exported factory, deleted through the interface. */
inline std::unique_ptr<SpatialAudioApi> MakeRenderer (std::size_t channels, std::size_t frames, int rate)
{
    return std::unique_ptr<SpatialAudioApi> (CreateSpatialAudioApi (channels, frames, rate));
}

inline SpatialAudioApiImpl& Impl (SpatialAudioApi& api)
{
    return dynamic_cast<SpatialAudioApiImpl&> (api);
}

/** `frames` samples of a sine of `amplitude` at `frequency` Hz, starting at sample `start`. */
inline std::vector<float> Sine (std::size_t frames, double frequency, double amplitude, int rate, std::size_t start = 0)
{
    std::vector<float> out (frames);
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * frequency
                                                            * static_cast<double> (start + i) / rate));
    return out;
}

/** Interleaves two channels. */
inline std::vector<float> Interleave (const std::vector<float>& left, const std::vector<float>& right)
{
    std::vector<float> out (2 * left.size());
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    return out;
}
} // namespace spatial::test
