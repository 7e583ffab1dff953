#include "renderer/effects/ReverbTail.h"

#include "renderer/buffers/SampleKernels.h"
#include "renderer/effects/ReverbTables.h"
#include "renderer/hrir/HannWindow.h"

#include <algorithm>
#include <cmath>

namespace spatial
{
namespace
{
// Random phase offsets stay below this, so that an offset plus 2047 bins stays inside the 16384-entry tables.
constexpr uint32_t kPhaseOffsetRange = 14335;
constexpr float kTailTopHz = 8000.0f;

// Frames of silence the output rings start with. Blocks up to one hop wait one hop, as do blocks that are not
// a multiple of the hop: their hops arrive unevenly, and without the head start some blocks would find the
// rings short (and repeat) or full (and drop a hop). Whole multiples of the hop need none.
std::size_t PrimedFrames(std::size_t framesPerBuffer)
{
    constexpr std::size_t hop = SpectralTailReverb::kHop;
    return framesPerBuffer <= hop || framesPerBuffer % hop != 0 ? hop : 0;
}


// Clears a spectrum holding any value that is not finite (a sum overflowing to infinity included).
void ClearIfNotFinite(AudioChannel& spectrum)
{
    float sum = 0.0f;
    for (const float value : spectrum)
        sum += value;
    if (!std::isfinite(sum))
        spectrum.Clear();
}
} // namespace

int TailCurveIndex(float rt60, float sampleRate) { return OnsetCurveIndex(rt60, sampleRate); }

SpectralTailReverb::SpectralTailReverb(int rate, std::size_t frames)
    : sampleRate(rate), framesPerBuffer(frames), fft(kFftFrames), random(1), phaseTables(2, kPhaseTableSize),
      windows(2, kFftSize), curves(2, kBins), storedSpectra(3, kBins), analysis(1, kFftSize),
      primedFrames(PrimedFrames(frames)), inputRing(frames + kFftSize, frames, kHop),
      leftRing(frames + kHop + primedFrames, kHop, frames), rightRing(frames + kHop + primedFrames, kHop, frames),
      synthesis(4, kFftSize), fftScratch(2, kFftSize), magnitudes(2, kBins), leftOverlap(kOverlap, kHop),
      rightOverlap(kOverlap, kHop)
{
    AudioChannel& sine = phaseTables.GetChannel(0);
    AudioChannel& cosine = phaseTables.GetChannel(1);
    FillUniformNoise(0.0f, 3.1415927f, 1, sine);
    for (std::size_t i = 0; i < kPhaseTableSize; ++i)
    {
        cosine[i] = std::cos(sine[i]);
        sine[i] = std::sin(sine[i]);
    }
    InitWindow();
    if (primedFrames > 0)
    {
        const AudioChannel silence = leftOverlap.GetChannel(0);
        leftRing.Write(silence);
        rightRing.Write(silence);
    }
}

void SpectralTailReverb::InitWindow()
{
    AudioChannel& window = windows.GetChannel(0);
    AudioChannel& half = fftScratch.GetChannel(0);
    FillHannWindow(true, kBins, half);
    window.Clear();
    for (std::size_t offset = 0; offset < 3 * kHop; offset += kHop)
        for (std::size_t i = 0; i < kBins && offset + i < kFftSize; ++i)
            window[offset + i] += 0.75f * half[i];
    fft.ApplyInverseScale(&window);
    windows.GetChannel(1) = window;
}

void SpectralTailReverb::SetRt60Values(const float* rt60)
{
    const float binWidth = static_cast<float>(sampleRate) / static_cast<float>(kFftSize);
    const float sqrt2 = std::sqrt(2.0f);
    AudioChannel& feedback = curves.GetChannel(0);
    AudioChannel& inputGain = curves.GetChannel(1);
    feedback.Clear();
    inputGain.Clear();

    const auto tailBins = std::min(static_cast<std::size_t>(kTailTopHz * sqrt2 / binWidth), kBins);
    std::size_t band = 0;
    float upperEdge = ReverbBandCentres[0] * sqrt2;
    const auto rate = static_cast<float>(sampleRate);
    for (std::size_t i = 0; i < tailBins; ++i)
    {
        const float f = static_cast<float>(i) * binWidth;
        if (f > upperEdge && band + 1 < ReverbBandCentres.size())
            upperEdge = ReverbBandCentres[++band] * sqrt2;
        const int index = TailCurveIndex(rt60[band], rate);
        if (index < 0)
            continue;
        feedback[i] = TailFeedbackTable[static_cast<std::size_t>(index)];
        inputGain[i] = TailInputGainTable[static_cast<std::size_t>(index)];
    }

    float sum = 0.0f;
    for (std::size_t i = 0; i < kBins; ++i)
        sum += feedback[i];
    silent = sum < TailFeedbackTable[0];
    if (muted || silent)
        inputRing.Clear();
}

void SpectralTailReverb::SetGain(float requestedGain)
{
    const float gain = std::isfinite(requestedGain) ? requestedGain : 0.0f;
    ScaleSamples(kFftSize, gain, &windows.GetChannel(0)[0], &windows.GetChannel(1)[0]);
    muted = gain <= 0.001f;
    if (muted || silent)
        inputRing.Clear();
}

void SpectralTailReverb::Process(const AudioChannel& input, AudioChannel* left, AudioChannel* right)
{
    if (muted || silent)
    {
        left->Clear();
        right->Clear();
        return;
    }
    inputRing.Write(input);
    AudioChannel& latest = analysis.GetChannel(0);
    while (inputRing.GetValidFrames() >= kHop)
    {
        std::copy(latest.begin() + kHop, latest.end(), latest.begin());
        inputRing.Read(kFftSize - kHop, &latest);
        RunHop();
    }
    // The rings are sized and primed so that a read never comes up short; should one still do, the block is
    // silence rather than a repeat of the previous one.
    if (!leftRing.ReadBlock(left))
        left->Clear();
    if (!rightRing.ReadBlock(right))
        right->Clear();
}

void SpectralTailReverb::RunHop()
{
    AudioChannel& inputSpectrum = magnitudes.GetChannel(0);
    fft.ForwardTransform(analysis.GetChannel(0), &fftScratch.GetChannel(0));
    fft.ToCanonicalOrder(fftScratch.GetChannel(0), &fftScratch.GetChannel(1));
    fft.MagnitudeSpectrum(fftScratch.GetChannel(1), &inputSpectrum);
    MultiplySamples(kBins, &inputSpectrum[0], &curves.GetChannel(1)[0], &inputSpectrum[0]);
    // Input that is not finite (within the last 4096 frames) counts as silence, so the stored spectra ring on.
    ClearIfNotFinite(inputSpectrum);

    AudioChannel& left1 = synthesis.GetChannel(0);
    AudioChannel& right1 = synthesis.GetChannel(1);
    AudioChannel& left2 = synthesis.GetChannel(2);
    AudioChannel& right2 = synthesis.GetChannel(3);
    SynthesizeBlock(slot, left1, right1);
    slot = (slot + 1) % 3;
    SynthesizeBlock(slot, left2, right2);

    const float* window = &windows.GetChannel(1)[0];
    AddSamples(kFftSize, &left1[0], &left2[0], &left1[0]);
    MultiplySamples(kFftSize, &left1[0], window, &left1[0]);
    AddSamples(kFftSize, &right1[0], &right2[0], &right1[0]);
    MultiplySamples(kFftSize, &right1[0], window, &right1[0]);

    AccumulateOutput(left1, leftOverlap, leftRing);
    AccumulateOutput(right1, rightOverlap, rightRing);
    overlapPhase = (overlapPhase + 1) % kOverlap;
}

void SpectralTailReverb::SynthesizeBlock(std::size_t a, AudioChannel& left, AudioChannel& right)
{
    AudioChannel& m = magnitudes.GetChannel(1);
    AudioChannel& stored = storedSpectra.GetChannel(a);
    std::copy(magnitudes.GetChannel(0).begin(), magnitudes.GetChannel(0).end(), m.begin());
    MultiplyAccumulate(kBins, &stored[0], &curves.GetChannel(0)[0], &m[0]);
    // A spectrum that is not finite would feed back into itself for good: that slot starts again from silence.
    ClearIfNotFinite(m);
    stored = m;
    for (AudioChannel* out : {&left, &right})
    {
        fft.SpectrumFromMagnitude(NextPhaseOffset(), m, phaseTables.GetChannel(0), phaseTables.GetChannel(1),
                                  &fftScratch.GetChannel(1));
        fft.ToInternalOrder(fftScratch.GetChannel(1), &fftScratch.GetChannel(0));
        fft.InverseTransform(fftScratch.GetChannel(0), out);
    }
}

void SpectralTailReverb::AccumulateOutput(const AudioChannel& block, AudioBuffer& overlap, RingBuffer& ring)
{
    for (std::size_t q = 0; q < kOverlap; ++q)
        AddSamples(kHop, &block[q * kHop], &overlap.GetChannel((overlapPhase + q) % kOverlap)[0],
                   &overlap.GetChannel((overlapPhase + q) % kOverlap)[0]);
    AudioChannel& complete = overlap.GetChannel(overlapPhase);
    ring.Write(complete);
    complete.Clear();
}

std::size_t SpectralTailReverb::NextPhaseOffset()
{
    // The upper bits of the generator are the well-mixed ones.
    const std::size_t offset = (random.Next() >> 8) % kPhaseOffsetRange;
    return (offset + 15) & ~std::size_t{15};
}
} // namespace spatial
