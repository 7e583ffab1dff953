/*
 * Builds the limiter, turns its parameter values into filter designs, gains and delay lengths, and
 * clears its signal state. Every parameter change ends in ApplyParameters, which compares the
 * requested values with `applied` and recomputes just the groups that differ. Overwriting fields
 * of `applied` with out-of-range markers is therefore the way to force a recomputation, used after
 * creation, on a new sample rate and on a new oversampling factor. Designs depend on the core
 * rate, the oversampling factor times the sample rate, so both must be up to date before a design
 * function runs.
 */
#include "limiter/OutputLimiter.h"

#include "limiter/GainCurves.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace spatial
{
namespace
{
// Each gain reaches its target with a small margin below the ceiling.
constexpr double kCeilingMargin = 1.006;

// The two switches hold ordinary values because they are compared in one group with ceilingDb,
// whose marker is enough to trigger that group. The oversampling factor must stay a valid one,
// since Prepare multiplies the sample rate by it.
LimiterSettings Sentinels() noexcept
{
    LimiterSettings s;
    s.detectorMode = -1;
    s.ceilingDb = 100.0;
    s.kneeDb = 100.0;
    s.bandTimeScale = -1.0;
    s.releaseMs = -1.0;
    s.midDetectorCutDb = 100.0;
    s.altGainPath = true;
    s.midSide = false;
    s.sideCeilingOffsetDb = 100.0;
    s.dryMix = -1.0;
    s.oversampling = 1;
    return s;
}

// Truncation toward zero; values beyond the int32 range saturate and not-a-number gives 0, where a plain cast
// would be undefined.
std::int32_t TruncateToInt32 (double value) noexcept
{
    if (std::isnan (value))
        return 0;
    // 2.9 becomes 2 and -2.9 becomes -2. Infinities come through std::trunc unchanged and are
    // caught by the two comparisons below.
    const double truncated = std::trunc (value);
    if (truncated <= static_cast<double> (std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (truncated >= static_cast<double> (std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t> (truncated);
}

bool IsOversamplingFactor (std::int32_t factor) noexcept
{
    return factor == 1 || factor == 2 || factor == 4;
}

// Reads the working copies bandTimeScale and coreRate, not `applied`, so callers store the new
// value in them first.
void DesignBandTimes (OutputLimiter* limiter)
{
    for (LimiterBandStage& band : limiter->bands)
        band.DesignTimes (limiter->bandTimeScale, limiter->coreRate);
}

// Redesigns what depends on the core rate alone, plus the band times. The release one-poles are
// left out because they also need the release time; DesignReleaseFilters handles them. Each
// frequency is divided by the rate, as the designs expect a fraction: 25 at a rate of 48000 gives
// about 0.00052.
void DesignAtCoreRate (OutputLimiter* limiter, double coreRate)
{
    const double r = coreRate;
    limiter->coreRate = r;
    DesignOnePole (limiter->crossoverLow, 162.0 / r);
    DesignOnePole (limiter->crossoverHigh, 6410.0 / r);
    DesignBandTimes (limiter);
    DesignBessel3 (limiter->bandLevelSmoothers[OutputLimiter::low], 16.666666666666668 / r);
    DesignBessel3 (limiter->bandLevelSmoothers[OutputLimiter::mid], 25.0 / r);
    DesignBessel3 (limiter->bandLevelSmoothers[OutputLimiter::high], 50.0 / r);
    DesignBessel3 (limiter->widebandReleaseSmoothers[0].preSmoothing, 33.333333333333336 / r);
    DesignBessel3 (limiter->widebandReleaseSmoothers[1].preSmoothing, 200.0 / r);
    DesignBessel3 (limiter->widebandReleaseSmoothers[2].preSmoothing, 500.0 / r);
    DesignBessel3 (limiter->bandReleaseSmoothers[OutputLimiter::low].preSmoothing, 50.0 / r);
    DesignBessel3 (limiter->bandReleaseSmoothers[OutputLimiter::mid].preSmoothing, 250.0 / r);
    DesignBessel3 (limiter->bandReleaseSmoothers[OutputLimiter::high].preSmoothing, 500.0 / r);
    CoreCrossfade& fade = limiter->crossfade;
    fade.start = 0;
    // 0.3 seconds rounded to whole samples: 14400 at 48000.
    fade.length = static_cast<std::uint32_t> (std::floor (0.3 * r + 0.5));
    // The old position was counted against the old length, so the fade jumps to the end it was
    // heading for: 0 is fully wideband, `length` fully three-band.
    fade.position = fade.towardsWideband ? 0 : fade.length;
    DesignBessel3 (limiter->widebandGainSmoother, 1000.0 / r);
}

void DesignReleaseFilters (OutputLimiter* limiter, double releaseMs)
{
    // The release frequency as a fraction of the core rate; a release of 0 makes it infinite (pass-through).
    const double a = 1.0 / (releaseMs / 1000.0) / (limiter->applied.oversampling * limiter->sampleRate);
    // Slow, medium and fast versions of one release. For 50 ms the base frequency is 1 / 0.05 = 20
    // Hz, so the three filters sit at 2, 8 and 20 Hz.
    const double fractions[3] = { a / 10.0, a / 2.5, a };
    for (std::size_t i = 0; i < 3; ++i)
    {
        DesignOnePole (limiter->bandReleaseSmoothers[i].release, fractions[i]);
        DesignOnePole (limiter->widebandReleaseSmoothers[i].release, fractions[i]);
    }
}
} // namespace

OutputLimiter* OutputLimiter::Create() noexcept
{
    try
    {
        auto* limiter = new OutputLimiter;
        // The inner handler frees a limiter whose filter setup ran out of memory; the outer one
        // covers a failed allocation of the limiter itself. Both end in the null return.
        try
        {
            for (LimiterBandStage& band : limiter->bands)
                band.knee.SetKneeRatio (DecibelsToGain (-1.5));
            limiter->up2.Create (345, 2.0);
            limiter->down2.Create (345, 1.0);
            limiter->up4Stage1.Create (345, 2.0);
            limiter->up4Stage2.Create (51, 2.0);
            limiter->down4Stage1.Create (345, 1.0);
            limiter->down4Stage2.Create (51, 1.0);
            limiter->applied = Sentinels();
            return limiter;
        }
        catch (const std::bad_alloc&)
        {
            delete limiter;
        }
    }
    catch (const std::bad_alloc&)
    {
    }
    return nullptr;
}

void OutputLimiter::Destroy (OutputLimiter* limiter) noexcept
{
    delete limiter;
}

// The designs are made here directly because ApplyParameters redesigns for the core rate when the
// factor differs from the marker's 1, so a remembered factor of 1 would not trigger it. The
// parameters are copied before the markers overwrite them, and the new rate is stored before they
// are re-applied, since the release design divides by it.
void OutputLimiter::Prepare (OutputLimiter* limiter, double rate)
{
    DesignAtCoreRate (limiter, limiter->applied.oversampling * rate);
    const LimiterSettings remembered = limiter->applied;
    limiter->applied = Sentinels();
    limiter->sampleRate = rate;
    ApplyParameters (limiter, remembered);
}

void OutputLimiter::SetParameter (OutputLimiter* limiter, std::uint32_t index, double value)
{
    // Starts from the applied values, so one parameter changes and the other ten compare equal.
    LimiterSettings s = limiter->applied;
    switch (index)
    {
        case 0: s.detectorMode = TruncateToInt32 (value); break;
        case 1: s.ceilingDb = value; break;
        case 2: s.kneeDb = value; break;
        case 3: s.bandTimeScale = value; break;
        case 4: s.releaseMs = value; break;
        case 5: s.midDetectorCutDb = value; break;
        case 6: s.altGainPath = value != 0.0; break;
        case 7: s.midSide = value != 0.0; break;
        case 8: s.sideCeilingOffsetDb = value; break;
        case 9: s.dryMix = value; break;
        case 10: s.oversampling = TruncateToInt32 (value); break;
        default: break;
    }
    ApplyParameters (limiter, s);
}

// `settings` must be a copy and not limiter->applied itself, because the markers written below
// would otherwise change the request as well. Clamped values are stored in their clamped form, so
// `applied` shows what is in effect.
void OutputLimiter::ApplyParameters (OutputLimiter* limiter, const LimiterSettings& settings)
{
    LimiterSettings& applied = limiter->applied;
    // A factor other than 1, 2 or 4 would run the cores at a rate with no resampling path (0: a core rate of
    // 0), and a negative release makes the release filter unstable: both keep the previous value.
    const std::int32_t oversampling = IsOversamplingFactor (settings.oversampling) ? settings.oversampling
                                                                                   : applied.oversampling;
    const double releaseMs = settings.releaseMs < 0.0 ? applied.releaseMs : settings.releaseMs;

    if (oversampling != applied.oversampling)
    {
        DesignAtCoreRate (limiter, oversampling * limiter->sampleRate);
        // The release filters still have the old rate in their coefficients. These markers make
        // the groups below run again, and the new factor has to be stored before that because
        // DesignReleaseFilters reads it.
        applied.bandTimeScale = -1.0;
        applied.releaseMs = -1.0;
        applied.oversampling = oversampling;
    }
    if (settings.bandTimeScale != applied.bandTimeScale)
    {
        // std::max returns its first argument unless the second is greater, so not-a-number gives
        // 1 as well.
        const double scale = std::max (1.0, settings.bandTimeScale);
        limiter->bandTimeScale = scale;
        DesignBandTimes (limiter);
        applied.bandTimeScale = scale;
    }
    if (settings.midDetectorCutDb != applied.midDetectorCutDb)
    {
        limiter->midDetectorScale = 1.0 / DecibelsToGain (settings.midDetectorCutDb);
        applied.midDetectorCutDb = settings.midDetectorCutDb;
    }
    if (settings.ceilingDb != applied.ceilingDb || settings.altGainPath != applied.altGainPath
        || settings.sideCeilingOffsetDb != applied.sideCeilingOffsetDb || settings.midSide != applied.midSide)
    {
        // The side offset counts only while midSide is on, so switching midSide has to recompute
        // the ceilings too. A ceiling of -0.1 dB gives about 0.9886 / 1.006 = 0.9827.
        const double c = settings.ceilingDb;
        limiter->ceilingGain[0] = DecibelsToGain (c) / kCeilingMargin;
        limiter->ceilingGain[1] = DecibelsToGain (settings.midSide ? c + settings.sideCeilingOffsetDb : c) / kCeilingMargin;
        limiter->altGainPath = settings.altGainPath;
        applied.ceilingDb = c;
        applied.altGainPath = settings.altGainPath;
        applied.sideCeilingOffsetDb = settings.sideCeilingOffsetDb;
        applied.midSide = settings.midSide;
    }
    if (settings.detectorMode != applied.detectorMode || releaseMs != applied.releaseMs)
    {
        DesignReleaseFilters (limiter, releaseMs);
        limiter->releaseEnabled = settings.detectorMode != 0;
        // The position stays where it is, so the cores cross-fade.
        limiter->crossfade.towardsWideband = settings.detectorMode != 2;
        applied.detectorMode = settings.detectorMode;
        applied.releaseMs = releaseMs;
    }
    if (settings.kneeDb != applied.kneeDb)
    {
        // Negated because the knee begins below the ceiling: 2 dB gives a ratio of about 0.794.
        const double kneeDb = std::max (0.0, settings.kneeDb);
        for (LimiterBandStage& band : limiter->bands)
            band.knee.SetKneeRatio (DecibelsToGain (-kneeDb));
        applied.kneeDb = kneeDb;
    }
    applied.dryMix = settings.dryMix;
    // Comes last because the latency depends on the look-ahead and the oversampling factor, which
    // the steps above may have changed.
    const auto latency = static_cast<std::uint32_t> (std::max (0, GetLatencySamples (limiter)));
    if (latency != limiter->dryDelay.size)
        limiter->dryDelay.Resize (latency, 0.0);
}

// Clears signal history only; coefficients, parameters and delay lengths stay.
void OutputLimiter::Reset (OutputLimiter* limiter) noexcept
{
    for (LimiterBandStage& band : limiter->bands)
        band.Reset();
    limiter->crossoverLow.ClearState();
    limiter->crossoverHigh.ClearState();
    for (Bessel3LowPass& smoother : limiter->bandLevelSmoothers)
        smoother.ClearState();
    for (ReleaseSmoother& smoother : limiter->bandReleaseSmoothers)
        smoother.ClearState();
    for (ReleaseSmoother& smoother : limiter->widebandReleaseSmoothers)
        smoother.ClearState();
    CoreCrossfade& fade = limiter->crossfade;
    // Jumps to the target core, so the first block after a reset does not begin inside a
    // cross-fade.
    fade.position = fade.towardsWideband ? 0 : fade.length;
    // This filter smooths a gain, so it starts settled at 1; from a cleared state it would fade
    // the signal in from silence.
    limiter->widebandGainSmoother.SetUnitySteadyState();
    limiter->up2.Reset();
    limiter->down2.Reset();
    limiter->up4Stage1.Reset();
    limiter->up4Stage2.Reset();
    limiter->down4Stage1.Reset();
    limiter->down4Stage2.Reset();
    limiter->dryDelay.Fill (0.0);
}

std::int32_t OutputLimiter::GetLatencySamples (const OutputLimiter* limiter) noexcept
{
    // The look-ahead is counted at the core rate, so it is divided by the factor, rounding up,
    // before the resampling delay is added. A look-ahead of 241 at 2x gives 121 + 171 = 292; 240
    // at 4x gives 60 + 12 + 172 = 244.
    const auto f = static_cast<std::int64_t> (limiter->bands[low].lookAhead.lookAhead);
    std::int64_t latency = f;
    switch (limiter->applied.oversampling)
    {
        // The branch lengths of the half-band stages: 172 for 345 taps, 26 for 51.
        case 2: latency = (f + 1) / 2 + 171; break;
        case 4: latency = (f + 3) / 4 + 12 + 172; break;
        default: break;
    }
    return static_cast<std::int32_t> (std::min<std::int64_t> (latency, std::numeric_limits<std::int32_t>::max()));
}
} // namespace spatial
