// Constants shared by several renderer stages, and the virtual-loudspeaker directions of the decoder builder.
#pragma once

#include <cstddef>
#include <vector>

namespace spatial
{
/** Fixed gain (+2 dB, 10^0.1) that the output stage applies before the limiter. */
extern const float kOutputGain;
/** sqrt(2): the reverb tail's band edges lie at centre frequency x kSqrt2. */
extern const float kSqrt2;
/** -ln(1000): exp(kMinusLn1000 / (rate x RT60)) lowers a level by 60 dB over RT60 seconds. */
extern const float kMinusLn1000;

/** The sample rates (Hz) the renderer renders at, and so the rates a personal HRTF file may be stored at. */
inline constexpr int kMinRendererSampleRate = 8000;
inline constexpr int kMaxRendererSampleRate = 384000;

/** Most sources the renderer holds at once. Every container that sources join on the audio thread (mixer inputs,
    per-source gain tables, the source and record maps) is sized for this many at construction, so adding and
    removing sources never allocates there. */
inline constexpr std::size_t kMaxSourceCount = 512;

/** Virtual-loudspeaker directions, (azimuth, elevation) pairs in degrees (azimuth 0 ahead, 90 left, elevation up).
    In every table the directions at indices 2k and 2k + 1 are left-right mirror images, unless both lie in the
    median plane. 8 directions for order 1, 20 for order 2, 26 for order 3. */
extern const std::vector<float> kDecoderDirectionsOrder1;
extern const std::vector<float> kDecoderDirectionsOrder2;
extern const std::vector<float> kDecoderDirectionsOrder3;

/** A copy of the order's direction table: order 1 and 2 their own, every other value the 26-direction table. */
std::vector<float> GetDecoderDirections (int order);

/** floor(sqrt(n)) - 1: the order of a complete ambisonic channel count, else the highest order that fits (-1 for
    0 channels). */
int OrderFromChannelCount (std::size_t n);

/** (order + 1)^2: the channels of a complete ambisonic sound field of that order. */
std::size_t ChannelsOfOrder (int order);
} // namespace spatial
