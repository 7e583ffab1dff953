// The level a reverb built to its definitions gives back against its feed, worked out in double precision from
// those definitions alone: no part of the renderer runs here.
#pragma once

#include <array>
#include <cstddef>

namespace spatial::test
{
/** What one reverb time selects from the reverb's tables, the same in every band. */
struct ReverbTableRow
{
    /** Reverb time in seconds (every band). */
    double rt60;
    /** Spectral tail: factor by which a stored magnitude is carried into its next update. */
    double tailFeedback;
    /** Spectral tail: gain on the input magnitudes. */
    double tailInputGain;
    /** Onset: gain of the tabulated envelope curve. */
    double onsetCurveGain;
};

/** The two tabulated onset envelope curves, 6144 samples each. */
using OnsetEnvelopes = std::array<std::array<float, 6144>, 2>;

/** Output power over feed power, at reverb gain 1, for white Gaussian noise fed without end. */
struct ReverbPowerRatio
{
    /** The spectral tail, in each output channel. */
    double tail = 0.0;
    /** The onset, in the left and the right output channel. */
    double onsetLeft = 0.0;
    double onsetRight = 0.0;

    double Left() const { return tail + onsetLeft; }
    double Right() const { return tail + onsetRight; }
};

/** The steady power ratio of the reverb at `sampleRate` (44100 or 48000 Hz) with blocks of `framesPerBuffer`
    frames. The reverb gain g scales the output by g, so the output power is g² times this ratio. */
ReverbPowerRatio ImpliedReverbPowerRatio (const ReverbTableRow& row, const OnsetEnvelopes& envelopes, int sampleRate,
                                          std::size_t framesPerBuffer);
} // namespace spatial::test
