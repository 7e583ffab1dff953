// The eleven parameters of the output limiter, in index order.
#pragma once

#include <cstdint>

namespace spatial
{
/** One value for each of the limiter's eleven parameters, fields in index order (SetParameter's index). The
    defaults are the fixed settings of the renderer's output: three-band gain, ceiling -0.1 dB full scale, a knee
    of 2 dB, no oversampling. */
struct LimiterSettings
{
    /** 0: wideband gain without release smoothing; 1: wideband with release smoothing; 2: three-band gain. */
    std::int32_t detectorMode = 2;
    /** Output ceiling, dB full scale. */
    double ceilingDb = -0.1;
    /** Width of the soft knee: limiting starts this many dB below the ceiling (0 or more). */
    double kneeDb = 2.0;
    /** Multiplier (1 or more) of the look-ahead and gain-smoothing times. */
    double bandTimeScale = 1.0;
    /** Release time, milliseconds (0 switches release smoothing off). */
    double releaseMs = 50.0;
    /** The mid band's detected level is lowered by this many dB (three-band gain only). */
    double midDetectorCutDb = 0.0;
    /** Band gains weighted by the bands' smoothed levels and held over the look-ahead window, instead of the
        smoothed wideband gain merely delayed. */
    bool altGainPath = true;
    /** Limit mid and side instead of left and right. */
    bool midSide = false;
    /** Added to the ceiling of the second channel while midSide is on, dB. */
    double sideCeilingOffsetDb = 0.0;
    /** Share of the delayed unprocessed signal mixed back in (0: fully limited). */
    double dryMix = 0.0;
    /** Oversampling factor of the gain computation: 1, 2 or 4. */
    std::int32_t oversampling = 1;
};
} // namespace spatial
