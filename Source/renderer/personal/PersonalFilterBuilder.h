// Builds the personal spherical-harmonic HRIR sets of one ambisonic order from a personal HRTF file.
#pragma once

#include "renderer/buffers/AudioBuffer.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace spatial
{
class PersonalHrtfFile;

/** The two ears' SH-HRIR sets of one order: C = (order + 1)² channels each, the right set holding the right
    ear's responses mirrored to the left side (the two-set form of the binaural decoder). */
struct PersonalShHrirs
{
    AudioBuffer left;
    AudioBuffer right;
};

/** Longest personal response, in samples at the renderer's rate, for renderers at up to 48 kHz; above, the limit
    grows with the rate, so that a response keeps the same longest duration. */
constexpr int kMaxPersonalIrLength = 2048;

/** The longest personal response a renderer at `targetSampleRate` takes, in its own samples. */
std::size_t MaxPersonalIrLength (int targetSampleRate);

/** For each (azimuth, elevation) pair, the index of the first measurement stored at exactly that direction
    (floats compared for equality, distance ignored); empty when any pair has no such measurement. */
std::vector<int> MatchMeasuredDirections (const std::vector<float>& pairs, const std::vector<float>& positions);

/** True when the file holds what a build for a renderer at `targetSampleRate` reads: two receivers, a rate
    the renderer itself accepts, responses of SofaHrtfReader::kMinIrLength samples or more both at the file's
    rate and once brought to the renderer's, but no longer there than MaxPersonalIrLength, IR values for every
    measurement and receiver, a position per measurement, and only finite delays that an int can hold. */
bool IsUsablePersonalHrtf (const PersonalHrtfFile& file, int targetSampleRate);

/**
    Virtual-loudspeaker build of one order (1, 2 or 3): the measured responses at the order's decoder
    directions (GetDecoderDirections) lose their onset delays, are projected onto
    the spherical harmonics through the pseudo-inverse of the encoder, get back one common onset per channel,
    are weighted in two bands by degree, and are resampled to `targetSampleRate` when the file's rate differs.
    Nothing when the file is unusable or a direction has no measurement. Allocates freely; never call it on
    the audio thread.
*/
std::optional<PersonalShHrirs> BuildPersonalShHrirs (const PersonalHrtfFile& file, int order, int targetSampleRate);
} // namespace spatial
