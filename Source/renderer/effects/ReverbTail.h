// The late, diffuse reverberation, synthesised hop by hop in the frequency domain.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/buffers/RingBuffer.h"
#include "renderer/convolution/FftEngine.h"
#include "renderer/effects/ReverbNoise.h"

#include <array>
#include <cstddef>

namespace spatial
{
/** Curve index of the tail tables; the same rule as OnsetCurveIndex. */
int TailCurveIndex(float rt60, float sampleRate);

/**
    Late reverberation without a feedback delay network: every 1024 input frames it measures the magnitude
    spectrum of the last 4096 input samples, adds it to three decaying stored spectra (per-bin feedback from
    the band's RT60), gives the result random phases from fixed tables and overlap-adds the inverse transforms
    into a left and a right output that differ only in their phases. Bins above 8000 × √2 Hz carry no tail.

    Everything is allocated at construction (off the audio thread); the setters and Process run on the audio
    thread and allocate nothing. The random phase offsets come from a generator of the instance's own, seeded
    with 1; the C library's generator is neither used nor reseeded.
*/
class SpectralTailReverb
{
public:
    static constexpr std::size_t kFftFrames = 2048;
    static constexpr std::size_t kFftSize = 4096;
    static constexpr std::size_t kBins = 2049;
    static constexpr std::size_t kHop = 1024;
    static constexpr std::size_t kOverlap = 4;
    static constexpr std::size_t kPhaseTableSize = 16384;

    SpectralTailReverb(int sampleRate, std::size_t framesPerBuffer);

    /** Per-band decay from nine RT60 values (seconds) of the octave bands 31.25 Hz to 8 kHz; a value that is
        zero, negative or not finite counts as 0 (no tail in that band). */
    void SetRt60Values(const float* rt60);
    /** Output gain; at or below 0.001, or not finite, the tail is muted and its buffered input dropped. */
    void SetGain(float gain);

    /** Consumes one block of input and writes one block to each output. Hops over input that is not finite
        add nothing, and a stored spectrum that becomes not finite starts again from silence. */
    void Process(const AudioChannel& input, AudioChannel* left, AudioChannel* right);

    bool IsMuted() const { return muted; }
    bool IsSilent() const { return silent; }
    /** Frames of silence the output rings start with (the tail's extra latency). */
    std::size_t GetPrimedFrames() const { return primedFrames; }
    const AudioChannel& GetFeedbackCurve() const { return curves.GetChannel(0); }
    const AudioChannel& GetInputGainCurve() const { return curves.GetChannel(1); }
    const AudioChannel& GetWindow() const { return windows.GetChannel(0); }

private:
    void InitWindow();
    void RunHop();
    void SynthesizeBlock(std::size_t slot, AudioChannel& left, AudioChannel& right);
    void AccumulateOutput(const AudioChannel& block, AudioBuffer& overlap, RingBuffer& ring);
    std::size_t NextPhaseOffset();

    int sampleRate;
    std::size_t framesPerBuffer;
    std::size_t slot = 0;
    std::size_t overlapPhase = 0;
    FftEngine fft;
    ReverbRandom random;
    AudioBuffer phaseTables;   // 0: sin, 1: cos
    AudioBuffer windows;       // 0: unit gain, 1: gained
    AudioBuffer curves;        // 0: feedback, 1: input gain
    AudioBuffer storedSpectra; // the three feedback slots
    AudioBuffer analysis;
    std::size_t primedFrames;
    RingBuffer inputRing;
    RingBuffer leftRing;
    RingBuffer rightRing;
    AudioBuffer synthesis; // left 1, right 1, left 2, right 2
    AudioBuffer fftScratch;
    AudioBuffer magnitudes; // 0: input spectrum, 1: scratch
    AudioBuffer leftOverlap;
    AudioBuffer rightOverlap;
    bool muted = false;
    bool silent = false;
};
} // namespace spatial
