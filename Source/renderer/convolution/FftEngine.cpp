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
    float* out = Data (*output);
    float* real = out + 2;        // bins 1 .. N/2 − 1
    float* imaginary = out + half + 1;
    out[0] = bins[0][0];
    out[1] = bins[half][0];
    for (std::size_t k = 1; k < half; ++k)
    {
        real[k - 1] = bins[k][0];
        imaginary[k - 1] = bins[k][1];
    }
}

void FftEngine::InverseTransform (const AudioChannel& spectrum, AudioChannel* output)
{
    const std::size_t half = fftSize / 2;
    const float* in = Data (spectrum);
    const float* real = in + 2;
    const float* imaginary = in + half + 1;
    fftwf_complex* bins = plans->bins;
    bins[0][0] = in[0];
    bins[0][1] = 0.0f;
    bins[half][0] = in[1];
    bins[half][1] = 0.0f;
    for (std::size_t k = 1; k < half; ++k)
    {
        bins[k][0] = real[k - 1];
        bins[k][1] = imaginary[k - 1];
    }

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
    const std::size_t half = fftSize / 2;
    const float scale = inverseScale;
    const float* __restrict aData = Data (a);
    const float* __restrict bData = Data (b);
    float* __restrict acc = Data (*accumulator);
    acc[0] += aData[0] * bData[0] * scale;
    acc[1] += aData[1] * bData[1] * scale;

    const std::size_t bins = half - 1;
    const float* __restrict aRe = aData + 2;
    const float* __restrict aIm = aData + half + 1;
    const float* __restrict bRe = bData + 2;
    const float* __restrict bIm = bData + half + 1;
    float* __restrict accRe = acc + 2;
    float* __restrict accIm = acc + half + 1;
    for (std::size_t k = 0; k < bins; ++k)
    {
        accRe[k] += (aRe[k] * bRe[k] - aIm[k] * bIm[k]) * scale;
        accIm[k] += (aRe[k] * bIm[k] + aIm[k] * bRe[k]) * scale;
    }
}

void FftEngine::ToInternalOrder (const AudioChannel& canonical, AudioChannel* internal) const
{
    const std::size_t half = fftSize / 2;
    const float* in = Data (canonical);
    float* out = Data (*internal);
    out[0] = in[0];
    out[1] = in[1];
    for (std::size_t k = 1; k < half; ++k)
    {
        out[1 + k] = in[2 * k];
        out[half + k] = in[2 * k + 1];
    }
}

void FftEngine::ToCanonicalOrder (const AudioChannel& internal, AudioChannel* canonical) const
{
    const std::size_t half = fftSize / 2;
    const float* in = Data (internal);
    float* out = Data (*canonical);
    out[0] = in[0];
    out[1] = in[1];
    for (std::size_t k = 1; k < half; ++k)
    {
        out[2 * k] = in[1 + k];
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
