// The late reverb: a spectral tail and a shaped onset of the mono reverb send.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/convolution/FftEngine.h"
#include "renderer/effects/ReverbOnsetShaper.h"
#include "renderer/effects/ReverbTail.h"
#include "renderer/graph/ProcessingNode.h"
#include "renderer/settings/RendererSettings.h"

#include <cstddef>
#include <vector>

namespace spatial
{
/** Renders the reverb of its mono input (the reverb send of every source) into stereo. Changes of the reverb
    properties ramp over about one second: Update derives per-block steps from what is left to go, and each block
    moves the RT60 values and the gain one step. It runs every block and rings on for the longest RT60 after its
    input stops. Reverb times are taken within [0, 30] s (anything else, NaN included, counts as the nearest end,
    NaN as 0). Audio thread (construction anywhere; the FFT engine is lent). */
class ReverbNode final : public ProcessingNode
{
public:
    /** Longest reverb time taken from the settings, in seconds. */
    static constexpr float kMaxRt60 = 30.0f;

    ReverbNode (const RendererSettings& settings, FftEngine* fftEngine);

    /** Takes the settings' reverb properties as the new target and derives the ramp steps. */
    void Update();

    const ReverbProperties& GetCurrentProperties() const noexcept { return currentProperties; }
    std::size_t GetTailLengthFrames() const noexcept { return tailLengthFrames; }

protected:
    const AudioBuffer* ProcessInputs (const InputList& inputs) override;

private:
    const RendererSettings& settings;
    ReverbProperties currentProperties;
    ReverbProperties targetProperties;
    std::vector<float> rt60Steps;
    float gainStep = 0.0f;
    bool rt60Ramping = false;
    bool gainRamping = false;
    float rampBlocks;
    SpectralTailReverb tail;
    ReverbOnsetShaper onsetShaper;
    std::size_t tailFramesSent = 0;
    std::size_t tailLengthFrames = 0;
    AudioBuffer output;
    AudioBuffer onsetOutput;
    AudioBuffer silenceInput;

    void StepRt60Values();
    void StepGain();
};
} // namespace spatial
