/*
 * Limits a block of channel pairs in place, with one gain for the whole signal or with one for
 * each of three bands that are then summed. ProcessCores gives each core its own copy of the
 * input, runs those the crossfade needs and blends their outputs. Both cores derive knee gains
 * from levels relative to the ceiling, pass gains and audio together through a band stage, and
 * multiply last. Filters, smoothers, stages and the fade position live in the limiter, so blocks
 * must arrive in signal order, none longer than kLimiterChunkFrames.
 */
#include "limiter/GainCores.h"

#include "limiter/GainCurves.h"

#include <algorithm>
#include <array>

namespace spatial
{
namespace
{
using Block = std::array<Pair, kLimiterChunkFrames>;

Pair KneeGains (const OutputLimiter* limiter, const KneeCurve& knee, Pair level) noexcept
{
    // The knee works on the level relative to the channel's ceiling: a level of 1.0 with a
    // ceilingGain of 0.5 is passed as 2.0. The ceiling must not be zero.
    return PerChannel ([&] (int c) { return KneeGain (knee, level.value[c] / limiter->ceilingGain[c]); });
}

Pair Decibels (Pair gain) noexcept
{
    return PerChannel ([&] (int c) { return GainToDecibels (gain.value[c]); });
}

Pair NonNegative (Pair x) noexcept
{
    const PairLanes zero {};
    // Works lane by lane; a NaN compares false and passes through unchanged.
    return Pair::FromLanes (x.value < zero ? zero : x.value);
}

Pair SoftMin (Pair smoothed, Pair gain) noexcept
{
    return PerChannel ([&] (int c) { return SoftMinGain (smoothed.value[c], gain.value[c]); });
}
} // namespace

namespace
{
constexpr std::size_t kBands = 3;

/** The working blocks of the three-band core, one per band (low, mid, high). */
struct BandBlocks
{
    // Frames in use; the blocks have a fixed size, so this must not exceed kLimiterChunkFrames.
    std::size_t n;
    Block audio[kBands], magnitude[kBands], level[kBands], gains[kBands];

    // Limits the in-place filters to the frames in use, keeping the unused tail of the array out
    // of them.
    static std::span<Pair> First (Block& block, std::size_t count) noexcept { return { block.data(), count }; }
};

// Low from the crossover at 162 Hz, mid from the rest at 6410 Hz, high what remains: the bands sum to the block.
void SplitBands (OutputLimiter* limiter, std::span<const Pair> block, BandBlocks& bands) noexcept
{
    const std::size_t n = bands.n;
    Block& low = bands.audio[OutputLimiter::low];
    Block& mid = bands.audio[OutputLimiter::mid];
    std::copy (block.begin(), block.end(), low.begin());
    limiter->crossoverLow.Process (BandBlocks::First (low, n));
    for (std::size_t i = 0; i < n; ++i)
        mid[i] = block[i] - low[i];
    // Kept because the filter overwrites mid in place, and high is what it took away. For a sample
    // of 1.0, a low of 0.25 leaves a rest of 0.75; a filtered mid of 0.5 then gives a high of
    // 0.25.
    const Block rest = mid;
    limiter->crossoverHigh.Process (BandBlocks::First (mid, n));
    for (std::size_t i = 0; i < n; ++i)
        bands.audio[OutputLimiter::high][i] = rest[i] - mid[i];
}

// Magnitudes, and the detector levels: the mid band's lowered by midDetectorCutDb.
void MeasureBands (const OutputLimiter* limiter, BandBlocks& bands) noexcept
{
    // Two copies, because level is scaled and may be smoothed later while magnitude stays raw for
    // the summed knee and the distribution.
    for (std::size_t b = 0; b < kBands; ++b)
        for (std::size_t i = 0; i < bands.n; ++i)
            bands.level[b][i] = bands.magnitude[b][i] = Abs (bands.audio[b][i]);
    for (Pair& level : BandBlocks::First (bands.level[OutputLimiter::mid], bands.n))
        level = limiter->midDetectorScale * level;
}

// The knee gain of the summed magnitudes (the mid one unscaled).
void SummedKneeGains (const OutputLimiter* limiter, const BandBlocks& bands, Block& wideGain) noexcept
{
    const KneeCurve& knee = limiter->bands[OutputLimiter::low].knee;
    for (std::size_t i = 0; i < bands.n; ++i)
    {
        // Bands of opposite sign do not cancel here: 0.5, -0.3 and 0.1 add up to a sample of 0.3
        // but are judged as 0.9, so the sum is never below the sample's own magnitude, rounding
        // aside.
        const Pair sum = bands.magnitude[OutputLimiter::low][i] + bands.magnitude[OutputLimiter::mid][i]
                       + bands.magnitude[OutputLimiter::high][i];
        wideGain[i] = KneeGains (limiter, knee, sum);
    }
}

// The wideband reduction spread over the bands by their smoothed levels.
void DistributeGains (OutputLimiter* limiter, BandBlocks& bands, const Block& wideGain) noexcept
{
    // Overwrites the levels with smoothed ones. The per-band knee in HoldBandGains reads them only
    // without the alternative path, when this function has not run, and so sees unsmoothed levels.
    for (std::size_t b = 0; b < kBands; ++b)
        limiter->bandLevelSmoothers[b].Process (BandBlocks::First (bands.level[b], bands.n));
    Block levels[kBands];
    for (std::size_t b = 0; b < kBands; ++b)
        for (std::size_t i = 0; i < bands.n; ++i)
            levels[b][i] = NonNegative (bands.level[b][i]);
    DistributeBandGains ({ { bands.magnitude[0].data(), bands.magnitude[1].data(), bands.magnitude[2].data() },
                           wideGain.data(),
                           { levels[0].data(), levels[1].data(), levels[2].data() },
                           { bands.gains[0].data(), bands.gains[1].data(), bands.gains[2].data() },
                           bands.n });
}

// Each band's release of the wideband gain, softly combined with its distributed gain and held, or (without
// the alternative path) merely delayed with its audio.
void ReleaseBandGains (OutputLimiter* limiter, BandBlocks& bands, const Block& wideGain) noexcept
{
    const std::size_t n = bands.n;
    Block decibels;
    for (std::size_t i = 0; i < n; ++i)
        decibels[i] = Decibels (wideGain[i]);
    for (std::size_t b = 0; b < kBands; ++b)
    {
        // Every band starts from the same decibel curve; only its own smoother makes its release
        // differ.
        Block smoothed = decibels;
        limiter->bandReleaseSmoothers[b].Process (BandBlocks::First (smoothed, n));
        LimiterBandStage& stage = limiter->bands[b];
        if (limiter->altGainPath)
        {
            // Reads the gains DistributeGains left in the band, so that must have run first.
            for (std::size_t i = 0; i < n; ++i)
                bands.gains[b][i] = SoftMin (smoothed[i], bands.gains[b][i]);
            stage.Hold (BandBlocks::First (bands.gains[b], n), BandBlocks::First (bands.audio[b], n));
        }
        else
        {
            bands.gains[b] = smoothed;
            stage.Delay (BandBlocks::First (bands.gains[b], n), BandBlocks::First (bands.audio[b], n));
        }
    }
}

// Without release smoothing: the distributed gains, or each band limited on its own 3 dB below the ceiling; held.
void HoldBandGains (OutputLimiter* limiter, BandBlocks& bands) noexcept
{
    const double g3 = MinusThreeDecibels();
    for (std::size_t b = 0; b < kBands; ++b)
    {
        LimiterBandStage& stage = limiter->bands[b];
        if (! limiter->altGainPath)
            for (std::size_t i = 0; i < bands.n; ++i)
                bands.gains[b][i] = PerChannel ([&] (int c) {
                    // The lowered ceiling makes the knee act earlier: with a ceilingGain of 1.0, a
                    // level of about 0.71 already gives a ratio of 1.
                    return KneeGain (stage.knee, bands.level[b][i].value[c] / (limiter->ceilingGain[c] * g3));
                });
        stage.Hold (BandBlocks::First (bands.gains[b], bands.n), BandBlocks::First (bands.audio[b], bands.n));
    }
}
} // namespace

void ThreeBandCore (OutputLimiter* limiter, std::span<Pair> block) noexcept
{
    BandBlocks bands;
    bands.n = block.size();
    SplitBands (limiter, block, bands);
    MeasureBands (limiter, bands);
    Block wideGain;
    // Filled only when one of its two readers runs: DistributeGains on the alternative path,
    // ReleaseBandGains with release enabled.
    if (limiter->releaseEnabled || limiter->altGainPath)
        SummedKneeGains (limiter, bands, wideGain);
    if (limiter->altGainPath)
        DistributeGains (limiter, bands, wideGain);
    if (limiter->releaseEnabled)
        ReleaseBandGains (limiter, bands, wideGain);
    else
        HoldBandGains (limiter, bands);
    // Must follow the stages, which work on the audio as well as the gains; the two match frame by
    // frame only afterwards.
    for (std::size_t i = 0; i < bands.n; ++i)
        block[i] = bands.audio[OutputLimiter::low][i] * bands.gains[OutputLimiter::low][i]
                 + bands.audio[OutputLimiter::mid][i] * bands.gains[OutputLimiter::mid][i]
                 + bands.audio[OutputLimiter::high][i] * bands.gains[OutputLimiter::high][i];
}

void WidebandCore (OutputLimiter* limiter, std::span<Pair> block) noexcept
{
    const std::size_t n = block.size();
    LimiterBandStage& stage = limiter->bands[OutputLimiter::wideband];
    Block gain;
    for (std::size_t i = 0; i < n; ++i)
        gain[i] = KneeGains (limiter, stage.knee, Abs (block[i]));

    if (limiter->releaseEnabled)
    {
        Block decibels, smoothed[3];
        for (std::size_t i = 0; i < n; ++i)
            decibels[i] = Decibels (gain[i]);
        // The three smoothers run side by side on the same input, not in a chain.
        for (std::size_t s = 0; s < 3; ++s)
        {
            smoothed[s] = decibels;
            limiter->widebandReleaseSmoothers[s].Process ({ smoothed[s].data(), n });
        }
        // Folds the curves into the gain one after another, so each soft minimum starts from the
        // result of the one before.
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t s = 0; s < 3; ++s)
                gain[i] = SoftMin (smoothed[s][i], gain[i]);
        if (limiter->altGainPath)
            stage.Hold ({ gain.data(), n }, block);
        else
            stage.Delay ({ gain.data(), n }, block);
    }
    else
    {
        stage.Hold ({ gain.data(), n }, block);
        // Runs after the hold and touches the gain alone; the audio in the block is already in
        // place.
        if (! limiter->altGainPath)
            limiter->widebandGainSmoother.Process ({ gain.data(), n });
    }

    for (std::size_t i = 0; i < n; ++i)
        block[i] = block[i] * gain[i];
}

void ProcessCores (OutputLimiter* limiter, std::span<Pair> block) noexcept
{
    const std::size_t n = block.size();
    CoreCrossfade& fade = limiter->crossfade;
    const bool towardsWideband = fade.towardsWideband;
    // Both cores work in place, so each needs its own copy of the input.
    Block threeBand, wide;
    std::copy (block.begin(), block.end(), threeBand.begin());
    std::copy (block.begin(), block.end(), wide.begin());
    // Position 0 is wideband alone, position length three-band alone. A core is skipped only when
    // the fade rests at the other's end, so at least one runs, and both do during a fade.
    if (! towardsWideband || fade.position != 0)
        ThreeBandCore (limiter, { threeBand.data(), n });
    if (towardsWideband || fade.position != fade.length)
        WidebandCore (limiter, { wide.data(), n });

    if (fade.position == 0 && towardsWideband)
    {
        std::copy_n (wide.begin(), n, block.begin());
        return;
    }
    if (fade.position == fade.length && ! towardsWideband)
    {
        std::copy_n (threeBand.begin(), n, block.begin());
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
    {
        // Weight of the three-band core. With start 100 and length 300, position 200 gives 0.5,
        // and positions up to 100 give 0: a fade away from wideband thus runs the three-band core
        // for a while before it is heard. Dividing only above start also avoids a zero divisor
        // while position stays within length.
        const double w = fade.position > fade.start ? static_cast<double> (fade.position - fade.start)
                                                          / static_cast<double> (fade.length - fade.start)
                                                    : 0.0;
        block[i] = (1.0 - w) * wide[i] + w * threeBand[i];
        // Moves one step per frame and stops at either end, so a fade that finishes inside a block
        // keeps its final weight for the remaining frames.
        if (towardsWideband && fade.position > 0)
            --fade.position;
        else if (! towardsWideband && fade.position < fade.length)
            ++fade.position;
    }
}
} // namespace spatial
