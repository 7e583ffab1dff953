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
    return PerChannel ([&] (int c) { return KneeGain (knee, level.value[c] / limiter->ceilingGain[c]); });
}

Pair Decibels (Pair gain) noexcept
{
    return PerChannel ([&] (int c) { return GainToDecibels (gain.value[c]); });
}

Pair SoftMin (Pair smoothed, Pair gain) noexcept
{
    return PerChannel ([&] (int c) { return SoftMinGain (smoothed.value[c], gain.value[c]); });
}
} // namespace

void ThreeBandCore (OutputLimiter* limiter, std::span<Pair> block) noexcept
{
    const std::size_t n = block.size();
    constexpr int kBands = 3;
    Block audio[kBands], magnitude[kBands], level[kBands], gains[kBands], wideGain;

    // The band split: the three bands add up to the block exactly.
    std::copy (block.begin(), block.end(), audio[OutputLimiter::low].begin());
    limiter->crossoverLow.Process ({ audio[OutputLimiter::low].data(), n });
    for (std::size_t i = 0; i < n; ++i)
        audio[OutputLimiter::mid][i] = block[i] - audio[OutputLimiter::low][i];
    Block rest = audio[OutputLimiter::mid];
    limiter->crossoverHigh.Process ({ audio[OutputLimiter::mid].data(), n });
    for (std::size_t i = 0; i < n; ++i)
        audio[OutputLimiter::high][i] = rest[i] - audio[OutputLimiter::mid][i];

    for (int b = 0; b < kBands; ++b)
        for (std::size_t i = 0; i < n; ++i)
        {
            magnitude[b][i] = Abs (audio[b][i]);
            level[b][i] = magnitude[b][i];
        }
    for (std::size_t i = 0; i < n; ++i)
        level[OutputLimiter::mid][i] = limiter->midDetectorScale * magnitude[OutputLimiter::mid][i];

    const bool release = limiter->releaseEnabled;
    const bool alt = limiter->altGainPath;
    const KneeCurve& knee = limiter->bands[OutputLimiter::low].knee;
    if (release || alt)
        for (std::size_t i = 0; i < n; ++i)
        {
            // The unscaled mid magnitude counts here.
            const Pair sum = magnitude[OutputLimiter::low][i] + magnitude[OutputLimiter::mid][i]
                           + magnitude[OutputLimiter::high][i];
            wideGain[i] = KneeGains (limiter, knee, sum);
        }

    if (alt)
    {
        for (int b = 0; b < kBands; ++b)
            limiter->bandLevelSmoothers[static_cast<std::size_t> (b)].Process ({ level[b].data(), n });
        for (std::size_t i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
            {
                const BandGains g = DistributeBandGains (
                    magnitude[OutputLimiter::low][i].value[c], magnitude[OutputLimiter::mid][i].value[c],
                    magnitude[OutputLimiter::high][i].value[c], wideGain[i].value[c],
                    std::max (level[OutputLimiter::low][i].value[c], 0.0),
                    std::max (level[OutputLimiter::mid][i].value[c], 0.0),
                    std::max (level[OutputLimiter::high][i].value[c], 0.0));
                gains[OutputLimiter::low][i].value[c] = g.low;
                gains[OutputLimiter::mid][i].value[c] = g.mid;
                gains[OutputLimiter::high][i].value[c] = g.high;
            }
    }

    if (release)
    {
        for (int b = 0; b < kBands; ++b)
        {
            Block smoothed;
            for (std::size_t i = 0; i < n; ++i)
                smoothed[i] = Decibels (wideGain[i]);
            limiter->bandReleaseSmoothers[static_cast<std::size_t> (b)].Process ({ smoothed.data(), n });
            LimiterBandStage& stage = limiter->bands[static_cast<std::size_t> (b)];
            if (alt)
            {
                for (std::size_t i = 0; i < n; ++i)
                    gains[b][i] = SoftMin (smoothed[i], gains[b][i]);
                stage.Hold ({ gains[b].data(), n }, { audio[b].data(), n });
            }
            else
            {
                gains[b] = smoothed;
                stage.Delay ({ gains[b].data(), n }, { audio[b].data(), n });
            }
        }
    }
    else
    {
        const double g3 = MinusThreeDecibels();
        for (int b = 0; b < kBands; ++b)
        {
            LimiterBandStage& stage = limiter->bands[static_cast<std::size_t> (b)];
            // Each band limited on its own, 3 dB below the ceiling.
            if (! alt)
                for (std::size_t i = 0; i < n; ++i)
                    gains[b][i] = PerChannel ([&] (int c) {
                        return KneeGain (stage.knee, level[b][i].value[c] / (limiter->ceilingGain[c] * g3));
                    });
            stage.Hold ({ gains[b].data(), n }, { audio[b].data(), n });
        }
    }

    for (std::size_t i = 0; i < n; ++i)
        block[i] = audio[OutputLimiter::low][i] * gains[OutputLimiter::low][i]
                 + audio[OutputLimiter::mid][i] * gains[OutputLimiter::mid][i]
                 + audio[OutputLimiter::high][i] * gains[OutputLimiter::high][i];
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
        for (std::size_t s = 0; s < 3; ++s)
        {
            smoothed[s] = decibels;
            limiter->widebandReleaseSmoothers[s].Process ({ smoothed[s].data(), n });
        }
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
    Block threeBand, wide;
    std::copy (block.begin(), block.end(), threeBand.begin());
    std::copy (block.begin(), block.end(), wide.begin());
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
        const double w = fade.position > fade.start ? static_cast<double> (fade.position - fade.start)
                                                          / static_cast<double> (fade.length - fade.start)
                                                    : 0.0;
        block[i] = (1.0 - w) * wide[i] + w * threeBand[i];
        if (towardsWideband && fade.position > 0)
            --fade.position;
        else if (! towardsWideband && fade.position < fade.length)
            ++fade.position;
    }
}
} // namespace spatial
