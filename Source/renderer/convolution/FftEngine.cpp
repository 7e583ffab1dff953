#include "renderer/convolution/FftEngine.h"

#include "renderer/buffers/SampleKernels.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace spatial
{
namespace
{
// FFTW's planner keeps process-wide state, shared with any other code in the process that plans transforms (a
// game may, on threads of its own): once switched, FFTW serialises every plan creation and destruction itself.
void MakePlannerThreadSafe()
{
    static std::once_flag once;
    std::call_once (once, [] { fftwf_make_planner_thread_safe(); });
}

// Estimated plans: made in microseconds and identical from run to run, so results are reproducible. Measured
// plans transform about a third faster but cost up to seconds per size at construction, on every start.
constexpr unsigned kPlannerFlags = FFTW_ESTIMATE;

// The engine reads and writes channels that callers own; constness is the caller's promise about inputs.
float* Data (const AudioChannel& channel)
{
    return const_cast<float*> (channel.begin());
}

// acc += a × b bin by bin over spectra of 2 × half floats in internal order, each product times the scale when
// Scaled (a compile-time choice, so the unscaled loop carries no multiplication by one). The loop runs over whole
// aligned halves as if bin 0 were complex; its two real values (DC, and Nyquist in the slot of DC's imaginary
// part) are then set right from the values read before it.
template <bool Scaled>
void AccumulateProducts (std::size_t half, float scale, const float* __restrict a, const float* __restrict b,
                         float* __restrict acc)
{
    const auto scaled = [scale] (float value) { return Scaled ? value * scale : value; };
    const float dc = acc[0] + scaled (a[0] * b[0]);
    const float nyquist = acc[half] + scaled (a[half] * b[half]);

    const float* __restrict aRe = a;
    const float* __restrict aIm = a + half;
    const float* __restrict bRe = b;
    const float* __restrict bIm = b + half;
    float* __restrict accRe = acc;
    float* __restrict accIm = acc + half;
    for (std::size_t k = 0; k < half; ++k)
    {
        accRe[k] += scaled (aRe[k] * bRe[k] - aIm[k] * bIm[k]);
        accIm[k] += scaled (aRe[k] * bIm[k] + aIm[k] * bRe[k]);
    }
    acc[0] = dc;
    acc[half] = nyquist;
}
} // namespace

struct FftEngine::Plans
{
    fftwf_complex* bins = nullptr; // N/2 + 1 bins, the layout both FFTW transforms speak
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
    int realAlignment = 0; // FFTW's alignment class of the real arrays the plans were made with
};

FftEngine::FftEngine (std::size_t framesPerBufferToUse)
    : fftSize (std::max<std::size_t> (2 * NextPowerOfTwo (framesPerBufferToUse), 32)),
      framesPerBuffer (framesPerBufferToUse),
      inverseScale (1.0f / static_cast<float> (fftSize)),
      paddingScratch (1, fftSize),
      inverseScratch (1, fftSize),
      plans (std::make_unique<Plans>())
{
    const int n = static_cast<int> (fftSize);
    float* real = Data (paddingScratch.GetChannel (0));
    float* inverseReal = Data (inverseScratch.GetChannel (0));
    MakePlannerThreadSafe();
    plans->bins = fftwf_alloc_complex (fftSize / 2 + 1);
    if (plans->bins == nullptr)
        throw std::bad_alloc();
    plans->forward = fftwf_plan_dft_r2c_1d (n, real, plans->bins, kPlannerFlags);
    plans->inverse = fftwf_plan_dft_c2r_1d (n, plans->bins, inverseReal, kPlannerFlags);
    if (plans->forward == nullptr || plans->inverse == nullptr)
        throw std::bad_alloc();
    plans->realAlignment = fftwf_alignment_of (real);
    // Planning may scribble over the planning arrays; the padding tail must be zero.
    paddingScratch.Clear();
    inverseScratch.Clear();
}

FftEngine::~FftEngine()
{
    fftwf_destroy_plan (plans->forward);
    fftwf_destroy_plan (plans->inverse);
    fftwf_free (plans->bins);
}

void FftEngine::ForwardTransform (const AudioChannel& input, AudioChannel* output)
{
    const std::size_t half = fftSize / 2;
    float* source = Data (input);
    if (input.GetFrameCount() != fftSize)
    {
        float* padded = Data (paddingScratch.GetChannel (0));
        std::copy_n (source, framesPerBuffer, padded);
        source = padded;
    }
    else if (fftwf_alignment_of (source) != plans->realAlignment)
    {
        float* staging = Data (inverseScratch.GetChannel (0));
        std::copy_n (source, fftSize, staging);
        source = staging;
    }
    fftwf_execute_dft_r2c (plans->forward, source, plans->bins);

    const fftwf_complex* bins = plans->bins;
    float* __restrict real = Data (*output);
    float* __restrict imaginary = real + half;
    for (std::size_t k = 0; k < half; ++k)
    {
        real[k] = bins[k][0];
        imaginary[k] = bins[k][1];
    }
    imaginary[0] = bins[half][0];
}

void FftEngine::InverseTransform (const AudioChannel& spectrum, AudioChannel* output)
{
    const std::size_t half = fftSize / 2;
    const float* __restrict real = Data (spectrum);
    const float* __restrict imaginary = real + half;
    fftwf_complex* bins = plans->bins;
    for (std::size_t k = 0; k < half; ++k)
    {
        bins[k][0] = real[k];
        bins[k][1] = imaginary[k];
    }
    bins[0][1] = 0.0f;
    bins[half][0] = imaginary[0];
    bins[half][1] = 0.0f;

    // FFTW writes N frames into an array aligned like the planning array; anything else goes through the scratch.
    float* destination = Data (*output);
    const bool whole = output->GetFrameCount() == fftSize;
    if (whole && fftwf_alignment_of (destination) == plans->realAlignment)
    {
        fftwf_execute_dft_c2r (plans->inverse, bins, destination);
        return;
    }
    float* scratch = Data (inverseScratch.GetChannel (0));
    fftwf_execute_dft_c2r (plans->inverse, bins, scratch);
    std::copy_n (scratch, whole ? fftSize : framesPerBuffer, destination);
}

void FftEngine::ConvolveAccumulate (const AudioChannel& a, const AudioChannel& b, AudioChannel* accumulator) const
{
    AccumulateProducts<true> (fftSize / 2, inverseScale, Data (a), Data (b), Data (*accumulator));
}

void FftEngine::MultiplyAccumulate (const AudioChannel& a, const AudioChannel& b, AudioChannel* accumulator) const
{
    AccumulateProducts<false> (fftSize / 2, 1.0f, Data (a), Data (b), Data (*accumulator));
}

void FftEngine::ToInternalOrder (const AudioChannel& canonical, AudioChannel* internal) const
{
    const std::size_t half = fftSize / 2;
    const float* in = Data (canonical);
    float* out = Data (*internal);
    out[0] = in[0];
    out[half] = in[1];
    for (std::size_t k = 1; k < half; ++k)
    {
        out[k] = in[2 * k];
        out[half + k] = in[2 * k + 1];
    }
}

void FftEngine::ToCanonicalOrder (const AudioChannel& internal, AudioChannel* canonical) const
{
    const std::size_t half = fftSize / 2;
    const float* in = Data (internal);
    float* out = Data (*canonical);
    out[0] = in[0];
    out[1] = in[half];
    for (std::size_t k = 1; k < half; ++k)
    {
        out[2 * k] = in[k];
        out[2 * k + 1] = in[half + k];
    }
}

void FftEngine::ApplyInverseScale (AudioChannel* channel) const
{
    float* data = Data (*channel);
    ScaleSamples (channel->GetFrameCount(), inverseScale, data, data);
}

void FftEngine::SpectrumFromMagnitude (std::size_t phaseOffset, const AudioChannel& magnitude, const AudioChannel& sine,
                                       const AudioChannel& cosine, AudioChannel* output) const
{
    const std::size_t blocks = framesPerBuffer;
    const float* m = Data (magnitude);
    const float* sines = Data (sine) + phaseOffset;
    const float* cosines = Data (cosine) + phaseOffset;
    float* out = Data (*output);
    out[0] = m[0];
    out[1] = -m[blocks];
    for (std::size_t k = 1; k < blocks; ++k)
    {
        out[2 * k] = m[k] * cosines[k];
        out[2 * k + 1] = m[k] * sines[k];
    }
}

void FftEngine::MagnitudeSpectrum (const AudioChannel& spectrum, AudioChannel* magnitude) const
{
    const std::size_t blocks = framesPerBuffer;
    const float* in = Data (spectrum);
    float* out = Data (*magnitude);
    out[0] = std::fabs (in[0]);
    if (blocks > 1)
        ComplexMagnitudes (blocks - 1, in + 2, out + 1);
    out[blocks] = std::fabs (in[1]);
}
} // namespace spatial
