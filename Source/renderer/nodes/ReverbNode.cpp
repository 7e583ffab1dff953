/*
 * Sums a long tail and a shaped onset of the mono send into stereo, ramping property changes
 * instead of jumping. Update only sets a target and the step sizes. Each ProcessInputs call first
 * advances the ramps still running, which hands the new values to both effects, and then renders,
 * so a new target is not heard before the next block.
 */
#include "renderer/nodes/ReverbNode.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace spatial
{
namespace
{
constexpr std::size_t kBands = std::size (ReverbProperties {}.rt60);

float ClampRt60 (float rt60) noexcept
{
    // NaN is caught first because std::clamp only compares, and every such comparison with NaN is
    // false, so it would come back unchanged.
    return std::isnan (rt60) ? 0.0f : std::clamp (rt60, 0.0f, ReverbNode::kMaxRt60);
}

// Exact comparison is enough to end a ramp, since StepTowards finishes by assigning the target
// itself.
bool Rt60Differ (const ReverbProperties& a, const ReverbProperties& b) noexcept
{
    return ! std::equal (std::begin (a.rt60), std::end (a.rt60), std::begin (b.rt60));
}

// Moves value one step towards target, landing on it when the step would reach or pass it. A step too small to
// change the value also lands on the target: otherwise a ramp whose step shrinks with the distance left would
// stall a rounding error short of its target and never end.
void StepTowards (float step, float target, float& value) noexcept
{
    const float next = value + step;
    if (std::abs (step) >= std::abs (target - value) || next == value)
        value = target;
    else
        value = next;
}
} // namespace

// rampBlocks is the number of blocks in one second: 48000 Hz with 512-frame blocks gives 93.75, so
// the 94th step lands on the target.
ReverbNode::ReverbNode (const RendererSettings& s, FftEngine* fftEngine)
    : settings (s), rt60Steps (kBands, 0.0f),
      rampBlocks (static_cast<float> (s.GetSampleRate()) * 1.0f / static_cast<float> (s.GetFramesPerBuffer())),
      tail (s.GetSampleRate(), s.GetFramesPerBuffer()), onsetShaper (s.GetSampleRate(), s.GetFramesPerBuffer(), fftEngine),
      output (2, s.GetFramesPerBuffer()), onsetOutput (2, s.GetFramesPerBuffer()),
      silenceInput (1, s.GetFramesPerBuffer())
{
    SetProcessOnEmptyInput (true);
    Update();
}

void ReverbNode::Update()
{
    targetProperties = settings.GetReverbProperties();
    for (float& rt60 : targetProperties.rt60)
        rt60 = ClampRt60 (rt60);

    // Steps are measured from the current values, so an Update in mid-ramp carries on from where
    // the ramp stands and takes a full second again.
    rt60Ramping = Rt60Differ (currentProperties, targetProperties);
    if (rt60Ramping)
        for (std::size_t i = 0; i < kBands; ++i)
            rt60Steps[i] = (targetProperties.rt60[i] - currentProperties.rt60[i]) / rampBlocks;

    gainRamping = ! (currentProperties.gain == targetProperties.gain);
    if (gainRamping)
        gainStep = (targetProperties.gain - currentProperties.gain) / rampBlocks;
}

void ReverbNode::StepRt60Values()
{
    for (std::size_t i = 0; i < kBands; ++i)
        StepTowards (rt60Steps[i], targetProperties.rt60[i], currentProperties.rt60[i]);
    tail.SetRt60Values (currentProperties.rt60);
    // The band that rings longest sets the tail length: 1.5 s at 48000 Hz gives 72000 frames.
    const float longest = *std::max_element (std::begin (currentProperties.rt60), std::end (currentProperties.rt60));
    const double frames = std::max (0.0, static_cast<double> (longest) * settings.GetSampleRate());
    tailLengthFrames = static_cast<std::size_t> (frames);
    onsetShaper.Update (currentProperties.rt60, currentProperties.gain);
    rt60Ramping = Rt60Differ (currentProperties, targetProperties);
}

void ReverbNode::StepGain()
{
    StepTowards (gainStep, targetProperties.gain, currentProperties.gain);
    tail.SetGain (currentProperties.gain);
    // The shaper takes both properties at once, so when both ramps run in a block this second call
    // gives it both new values.
    onsetShaper.Update (currentProperties.rt60, currentProperties.gain);
    gainRamping = ! (currentProperties.gain == targetProperties.gain);
}

const AudioBuffer* ReverbNode::ProcessInputs (const InputList& inputs)
{
    if (rt60Ramping)
        StepRt60Values();
    if (gainRamping)
        StepGain();

    if (const AudioBuffer* input = inputs.GetSingleInput())
    {
        tailFramesSent = 0;
        tail.Process ((*input)[0], &output[0], &output[1]);
        onsetShaper.Process (*input, &onsetOutput);
        output[0] += onsetOutput[0];
        output[1] += onsetOutput[1];
        return &output;
    }
    if (tailFramesSent >= tailLengthFrames)
        return nullptr;
    // Counted in whole blocks: 72000 frames at 512 per block ring out over 141 blocks, after which
    // the node returns null.
    tailFramesSent += settings.GetFramesPerBuffer();
    tail.Process (silenceInput[0], &output[0], &output[1]);
    return &output;
}
} // namespace spatial
