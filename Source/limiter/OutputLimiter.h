// The stereo output limiter: a look-ahead peak limiter in double precision, three-band or wideband, with
// optional 2x or 4x oversampling of its gain computation.
#pragma once

#include "limiter/HalfBandFilters.h"
#include "limiter/LimiterBandStage.h"
#include "limiter/LimiterFilters.h"
#include "limiter/LimiterSettings.h"
#include "limiter/PairBlock.h"
#include "limiter/PairDelayLine.h"

#include <array>
#include <cstdint>

namespace spatial
{
/** The cross-fade between the three-band and the wideband gain core, in samples at the core rate. */
struct CoreCrossfade
{
    std::uint32_t length = 1600;
    std::uint32_t start = 0;
    std::uint32_t position = 0;
    bool towardsWideband = true;
};

/** A plain record worked on by its static functions, which use nothing beyond the C runtime's maths and
    memory functions.

    Life: Create, Prepare (sample rate), SetParameter for the settings, Reset, then Process blocks. Prepare may
    come again for a new rate, after which Reset must come before the next block. Create, Prepare and parameter
    changes allocate; Reset and Process do not. One thread at a time.

    @code
    spatial::OutputLimiter* limiter = spatial::OutputLimiter::Create();
    spatial::OutputLimiter::Prepare (limiter, 48000.0);
    spatial::OutputLimiter::SetParameter (limiter, 1, -0.1);   // ceiling, dB full scale
    spatial::OutputLimiter::Reset (limiter);
    spatial::OutputLimiter::Process (limiter, left, right, left, right, frames);
    spatial::OutputLimiter::Destroy (limiter);
    @endcode */
struct OutputLimiter
{
    enum Band
    {
        low,
        mid,
        high,
        wideband
    };

    /** The rate the gain cores run at: oversampling × sample rate (44100 until Prepare). */
    double coreRate = 44100.0;
    /** Working copies of the applied look-ahead scale and gain path. */
    double bandTimeScale = 1.0;
    bool altGainPath = true;
    CoreCrossfade crossfade;
    double midDetectorScale = 1.0;
    /** Linear ceiling of channel 0 and channel 1, divided by 1.006. */
    double ceilingGain[2] = { 1.0, 1.0 };
    std::array<LimiterBandStage, 4> bands;
    LimiterOnePole crossoverLow;
    LimiterOnePole crossoverHigh;
    std::array<Bessel3LowPass, 3> bandLevelSmoothers;
    bool releaseEnabled = false;
    std::array<ReleaseSmoother, 3> bandReleaseSmoothers;
    /** Slow, medium, fast. */
    std::array<ReleaseSmoother, 3> widebandReleaseSmoothers;
    Bessel3LowPass widebandGainSmoother;
    HalfBandUpsampler up2;
    HalfBandDownsampler down2;
    HalfBandUpsampler up4Stage1;
    HalfBandUpsampler up4Stage2;
    HalfBandDownsampler down4Stage1;
    HalfBandDownsampler down4Stage2;
    PairDelayLine dryDelay;
    /** The applied parameter values; Create sets values that no setting equals, so the first application
        computes everything. */
    LimiterSettings applied;
    /** The base sample rate given to Prepare (0 until then). */
    double sampleRate = 0.0;

    /** A new limiter, or null when memory runs out. */
    static OutputLimiter* Create() noexcept;
    /** Releases the limiter and everything it owns; null is ignored. */
    static void Destroy (OutputLimiter* limiter) noexcept;
    /** Designs everything for the rate and re-applies the current parameters. */
    static void Prepare (OutputLimiter* limiter, double sampleRate);
    /** Sets parameter `index` (LimiterSettings' field order; 0 and 10 truncated toward zero, 6 and 7 true when
        not 0) and applies all eleven. An index above 10 changes nothing. An oversampling factor other than 1, 2
        or 4 and a negative release time are refused: the previous value stays. */
    static void SetParameter (OutputLimiter* limiter, std::uint32_t index, double value);
    /** Recomputes what differs from the applied values (refusing the values SetParameter refuses). */
    static void ApplyParameters (OutputLimiter* limiter, const LimiterSettings& settings);
    /** Clears the signal state: gains back to 1, delays and filters silent. */
    static void Reset (OutputLimiter* limiter) noexcept;
    /** Delay of the limited signal, in samples at the sample rate. */
    static std::int32_t GetLatencySamples (const OutputLimiter* limiter) noexcept;
    /** Limits numFrames frames of both channels; inputs and outputs may be the same arrays. A count below 1 does
        nothing. */
    static void Process (OutputLimiter* limiter, const float* input0, const float* input1, float* output0,
                         float* output1, std::int32_t numFrames) noexcept;
    static void ProcessChunks (OutputLimiter* limiter, const float* input0, const float* input1, float* output0,
                               float* output1, std::int32_t numFrames) noexcept;
    /** Replaces a chunk of at most 32 pairs by its limited version, at the sample rate. */
    static void ProcessOversampled (OutputLimiter* limiter, PairBlock& block) noexcept;
};
} // namespace spatial
