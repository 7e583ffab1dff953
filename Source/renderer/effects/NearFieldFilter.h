// The proximity (near-field) effect signal of a source close to the listener.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/buffers/DelayLine.h"
#include "renderer/filters/BiquadSection.h"

#include <cstddef>

namespace spatial
{
/**
    Makes the near-field effect signal of one block: high band − 2 × low band of a second-order
    Linkwitz-Riley crossover at 1000 Hz (1 at Nyquist, −2 at DC), optionally delayed by
    trunc (0.00066667 × rate) − 1 frames (31 at 48 kHz) to line up with the binaural path. States persist
    from block to block. Construct off the audio thread; Process allocates nothing.
*/
class NearFieldFilter
{
public:
    NearFieldFilter(int sampleRate, std::size_t framesPerBuffer);

    /** Writes one block of the effect signal of the input into the output (one block each). */
    void Process(const AudioChannel& input, AudioChannel* output, bool delay);

    std::size_t GetDelayFrames() const { return delayFrames; }

private:
    std::size_t framesPerBuffer;
    std::size_t delayFrames;
    BiquadSection lowPass;
    BiquadSection highPass;
    AudioBuffer scratch;
    DelayLine delayLine;
};
} // namespace spatial
