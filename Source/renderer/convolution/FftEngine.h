// Real FFT for one block size, with spectra kept in an order of its own that suits spectral multiplication.
#pragma once

#include "renderer/buffers/AudioBuffer.h"

#include <cstddef>
#include <memory>

namespace spatial
{
/** The renderer's real FFT for blocks of B frames, with FFT size N = max(2 × NextPowerOfTwo (B), 32).

    Spectra are N floats in the engine's internal order: two aligned halves, the real parts of bins 0 .. N/2 − 1
    (float 0 is the DC value) and then the imaginary parts of the same bins, where float N/2 (the imaginary slot of
    DC, always zero) holds the real Nyquist value. Only this class interprets that order; ToCanonicalOrder gives the
    interleaved order [DC, Nyquist, re1, im1, re2, im2 …].
    Neither transform scales: forward then inverse gives N times the signal; ConvolveAccumulate applies 1 / N.

    Plans are made at construction (the first engine makes FFTW's process-wide planner thread-safe, so engines and
    any other code of the process may plan at the same time on any threads), so construct and destroy engines off
    the audio thread. The transforms allocate nothing, lock nothing and may run on the audio
    thread; one engine holds scratch memory, so calls on one engine must not overlap.
*/
class FftEngine
{
public:
    explicit FftEngine (std::size_t framesPerBuffer);
    ~FftEngine();

    FftEngine (const FftEngine&) = delete;
    FftEngine& operator= (const FftEngine&) = delete;

    std::size_t GetFftSize() const { return fftSize; }
    std::size_t GetFramesPerBuffer() const { return framesPerBuffer; }
    float GetInverseScale() const { return inverseScale; }

    /** Transforms N frames directly, or the first B frames zero-padded to N; writes N floats in internal order. */
    void ForwardTransform (const AudioChannel& input, AudioChannel* output);

    /** Transforms an internal-order spectrum back (unscaled); writes N frames, or the first B when the output
        does not have exactly N frames. */
    void InverseTransform (const AudioChannel& spectrum, AudioChannel* output);

    /** accumulator += a × b × (1 / N), bin by bin, all in internal order. */
    void ConvolveAccumulate (const AudioChannel& a, const AudioChannel& b, AudioChannel* accumulator) const;

    /** accumulator += a × b, bin by bin, all in internal order, without the 1 / N (for spectra scaled ahead). */
    void MultiplyAccumulate (const AudioChannel& a, const AudioChannel& b, AudioChannel* accumulator) const;

    /** Exact reordering between the canonical and the internal order; input and output are different channels. */
    void ToInternalOrder (const AudioChannel& canonical, AudioChannel* internal) const;
    void ToCanonicalOrder (const AudioChannel& internal, AudioChannel* canonical) const;

    /** Multiplies every frame of the channel by 1 / N. */
    void ApplyInverseScale (AudioChannel* channel) const;

    /** Writes a canonical spectrum from B + 1 magnitudes and phase tables read from phaseOffset on; the Nyquist
        value is the negated last magnitude. Canonical only when N = 2B (B a power of two of at least 16). */
    void SpectrumFromMagnitude (std::size_t phaseOffset, const AudioChannel& magnitude, const AudioChannel& sine,
                                const AudioChannel& cosine, AudioChannel* output) const;

    /** Writes the B + 1 (approximate) magnitudes of a canonical spectrum; the same N = 2B condition applies. */
    void MagnitudeSpectrum (const AudioChannel& spectrum, AudioChannel* magnitude) const;

private:
    struct Plans;

    std::size_t fftSize;
    std::size_t framesPerBuffer;
    float inverseScale;
    AudioBuffer paddingScratch;
    AudioBuffer inverseScratch;
    std::unique_ptr<Plans> plans;
};
} // namespace spatial
