/*
 * Builds the onset of the reverb as two long filter kernels and convolves the delayed input with
 * them. The constructor prepares fixed noise and envelope curves. Update only hands reverb times
 * and a gain to a job; the kernels change in Process, where each unfinished job writes one
 * partition before the block is filtered. The job list holds the active jobs first, oldest to
 * newest, and both methods depend on that order. Jobs read the shaper's envelope curves through
 * plain pointers, so the curves must outlive them.
 */
#include "renderer/effects/ReverbOnsetShaper.h"

#include "renderer/buffers/SampleKernels.h"
#include "renderer/effects/ReverbNoise.h"
#include "renderer/effects/ReverbTables.h"

#include <algorithm>
#include <cmath>

namespace spatial
{
namespace
{
// The second envelope set starts above this curve index.
constexpr int kFirstSetLastIndex = 50;
} // namespace

OnsetUpdateJob::OnsetUpdateJob(std::size_t frames, int rate, const AudioBuffer* polynomial,
                               const AudioBuffer* tabulated)
    : framesPerBuffer(frames), sampleRate(rate), bandCount(GetReverbBandCount(rate)),
      endPosition(RoundUpToMultiple(kOnsetLength, frames)), gainedNoise(2, frames), envelope(1, frames),
      polynomialCurves(polynomial), tabulatedCurves(tabulated)
{
}

// Must run before a finished job is used again: Step rewinds only the position, while the running
// envelopes of the exponential bands are reset here. Reads one time per band in use.
void OnsetUpdateJob::SetRt60Values(const float* rt60)
{
    position = 0;
    const auto rate = static_cast<float>(sampleRate);
    for (std::size_t b = 0; b < bandCount; ++b)
    {
        const float time = UsableReverbTime(rt60[b]);
        const int index = OnsetCurveIndex(time, rate);
        bands[b].curveIndex = index;
        if (index != -1)
            continue;
        // Too short for the tabulated curves: a plain exponential that falls 60 dB over the RT60.
        const float e = time <= 0.15f * (rate / 48000.0f) ? time : 0.0f;
        // Spreads ln 1000 over rate × e samples: 0.1 s at 48000 Hz is 4800 samples, a factor of
        // about 0.99856 per sample. A time near zero would divide by zero, so it gets factor 0,
        // which silences the band.
        const float decay = std::abs(e) > 0.000001f ? std::exp(-std::log(1000.0f) / (rate * e)) : 0.0f;
        bands[b].envelope = decay;
        bands[b].decay = decay;
    }
}

bool OnsetUpdateJob::Step(const std::vector<AudioBuffer>& noiseSet1, const std::vector<AudioBuffer>& noiseSet2,
                          AudioChannel* leftPartition, AudioChannel* rightPartition)
{
    const std::size_t n = framesPerBuffer;
    const std::size_t p = position;
    // The end is noticed one call after the last partition: with 512-frame blocks, calls 1 to 12
    // write and call 13 returns false.
    if (p >= endPosition)
    {
        position = 0;
        return false;
    }
    leftPartition->Clear();
    rightPartition->Clear();
    // Frames of this partition that still lie within the 6144-sample envelopes.
    const std::size_t active = p >= kOnsetLength ? 0 : std::min(n, kOnsetLength - p);

    float* left = &(*leftPartition)[0];
    float* right = &(*rightPartition)[0];
    float* noiseLeft = &gainedNoise.GetChannel(0)[0];
    float* noiseRight = &gainedNoise.GetChannel(1)[0];
    float* shape = &envelope.GetChannel(0)[0];
    for (std::size_t b = 0; b < bandCount; ++b)
    {
        ScaleSamples(n, gain, &noiseSet1[b].GetChannel(0)[p], noiseLeft);
        ScaleSamples(n, gain, &noiseSet2[b].GetChannel(0)[p], noiseRight);
        Band& band = bands[b];
        if (band.curveIndex == -1)
        {
            // The value carries over into the next partition, so partitions must be made in order.
            // Unlike the tabulated curves, this decay is not cut at 6144 samples.
            float v = band.envelope;
            for (std::size_t j = 0; j < n; ++j)
            {
                left[j] += v * noiseLeft[j];
                right[j] += v * noiseRight[j];
                v *= band.decay;
            }
            band.envelope = v;
            continue;
        }
        const std::size_t k = band.curveIndex <= kFirstSetLastIndex ? 0 : 1;
        const float g = OnsetCurveGains[static_cast<std::size_t>(band.curveIndex)];
        const float* polynomial = &polynomialCurves->GetChannel(k)[0];
        const float* tabulated = &tabulatedCurves->GetChannel(k)[0];
        for (std::size_t j = 0; j < active; ++j)
            shape[j] = polynomial[p + j] + g * tabulated[p + j];
        // With 4096-frame blocks the second partition has 2048 active samples and 2048 zeros.
        // Without the fill, the scratch buffer would add leftovers of an earlier partition there.
        std::fill(shape + active, shape + n, 0.0f);
        MultiplyAccumulate(n, shape, noiseLeft, left);
        MultiplyAccumulate(n, shape, noiseRight, right);
    }
    position = p + n;
    return true;
}

ReverbOnsetShaper::ReverbOnsetShaper(int rate, std::size_t frames, FftEngine* engine)
    : fftEngine(engine), sampleRate(rate), framesPerBuffer(frames),
      kernelLength(RoundUpToMultiple(kOnsetLength, frames)), polynomialCurves(2, kOnsetLength),
      tabulatedCurves(2, kOnsetLength), leftConvolver(kernelLength, frames, engine),
      rightConvolver(kernelLength, frames, engine), delayLine(kernelLength, frames), partitions(2, frames),
      spectrum(1, engine->GetFftSize())
{
    GenerateNoiseCurves();
    GenerateEnvelopes();
    for (auto& job : jobs)
        job = std::make_unique<OnsetUpdateJob>(frames, rate, &polynomialCurves, &tabulatedCurves);
}

// Seeds 1 and 2 give the left and right kernels different noise. The curves span kernelLength, not
// 6144, because Step scales whole partitions up to that end.
void ReverbOnsetShaper::GenerateNoiseCurves()
{
    const std::size_t bandCount = GetReverbBandCount(sampleRate);
    noiseSet1.reserve(bandCount);
    noiseSet2.reserve(bandCount);
    for (std::size_t b = 0; b < bandCount; ++b)
    {
        AudioBuffer& curve1 = noiseSet1.emplace_back(1, kernelLength);
        AudioBuffer& curve2 = noiseSet2.emplace_back(1, kernelLength);
        FillBandNoise(ReverbBandCentres[b], sampleRate, 1, curve1);
        FillBandNoise(ReverbBandCentres[b], sampleRate, 2, curve2);
        // One peak over both curves, so the scaling keeps their level ratio.
        float peak = 0.0f;
        for (const AudioBuffer* curve : {&curve1, &curve2})
        {
            const auto [low, high] = std::minmax_element(curve->GetChannel(0).begin(), curve->GetChannel(0).end());
            peak = std::max({peak, std::abs(*low), std::abs(*high)});
        }
        // Multiplied, not divided, by the peak: the level this gives is what the envelope tables assume.
        ScaleSamples(kernelLength, peak, &curve1.GetChannel(0)[0], &curve1.GetChannel(0)[0]);
        ScaleSamples(kernelLength, peak, &curve2.GetChannel(0)[0], &curve2.GetChannel(0)[0]);
    }
}

void ReverbOnsetShaper::GenerateEnvelopes()
{
    for (std::size_t k = 0; k < 2; ++k)
    {
        std::copy(OnsetEnvelopeCurves[k].begin(), OnsetEnvelopeCurves[k].end(), tabulatedCurves.GetChannel(k).begin());
        const auto& c = OnsetEnvelopeQuartics[k];
        AudioChannel& curve = polynomialCurves.GetChannel(k);
        for (std::size_t i = 0; i < kOnsetLength; ++i)
        {
            // Maps samples 0 to 6143 onto about −1 to 0.714, the variable of the quartic. Negative
            // results are clamped, as they would flip the sign of the noise.
            const float x = (static_cast<float>(i) - 3584.5f) * 0.00027897893f;
            curve[i] = std::max(0.0f, c[0] + c[1] * x + c[2] * x * x + c[3] * x * x * x + c[4] * x * x * x * x);
        }
    }
}

void ReverbOnsetShaper::Update(const float* rt60, float gain)
{
    std::size_t taken = 0;
    if (activeJobs < kJobCount)
    {
        // The last job of the list is inactive: it joins the active ones.
        taken = kJobCount - 1;
        jobs[taken]->SetRt60Values(rt60);
        jobs[taken]->SetGain(gain);
        // With 3 active jobs, slot 11 moves to slot 3 and slots 3 to 10 shift up by one, so the
        // newest job ends the active range.
        std::rotate(jobs.begin() + static_cast<std::ptrdiff_t>(activeJobs), jobs.begin() + static_cast<std::ptrdiff_t>(taken),
                    jobs.end());
        ++activeJobs;
    }
    else
    {
        // All busy: the oldest rebuild restarts with the new values and goes to the back.
        jobs[taken]->SetRt60Values(rt60);
        jobs[taken]->SetGain(gain);
        std::rotate(jobs.begin(), jobs.begin() + 1, jobs.end());
    }
}

void ReverbOnsetShaper::Process(const AudioBuffer& input, AudioBuffer* output)
{
    // Output channel 0 doubles as scratch for the delayed input, so the forward transform must
    // come before the left result overwrites it.
    AudioChannel& delayed = output->GetChannel(0);
    delayLine.Write(input.GetChannel(0));
    delayLine.ReadDelayed(kInputDelay, &delayed);

    std::size_t i = 0;
    // Oldest first: when two jobs are at the same partition, the newer one writes last and its
    // values stay.
    while (i < activeJobs)
    {
        OnsetUpdateJob& job = *jobs[i];
        // Taken before Step, which advances the position.
        const std::size_t partition = job.GetPosition() / framesPerBuffer;
        if (job.Step(noiseSet1, noiseSet2, &partitions.GetChannel(0), &partitions.GetChannel(1)))
        {
            leftConvolver.SetKernelPartition(partition, partitions.GetChannel(0));
            rightConvolver.SetKernelPartition(partition, partitions.GetChannel(1));
            ++i;
        }
        else
        {
            // The finished job moves behind all others and the next one slides into slot i, so i
            // is not advanced.
            std::rotate(jobs.begin() + static_cast<std::ptrdiff_t>(i), jobs.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        jobs.end());
            --activeJobs;
        }
    }

    fftEngine->ForwardTransform(delayed, &spectrum.GetChannel(0));
    leftConvolver.Filter(spectrum.GetChannel(0));
    rightConvolver.Filter(spectrum.GetChannel(0));
    leftConvolver.GetOutput(&output->GetChannel(0));
    rightConvolver.GetOutput(&output->GetChannel(1));
}
} // namespace spatial
