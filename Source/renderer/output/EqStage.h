// The headphone-EQ and preset-EQ stages of the renderer's stereo output.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/convolution/FftEngine.h"
#include "renderer/output/StereoEqProcessor.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace spatial
{
/** An equaliser stage: converts the host's stereo block (interleaved or planar, float or 16-bit) to planar
    float, filters it with the installed StereoEqProcessor and writes it back. Without a processor it writes
    silence and reports false.

    Threads: the stage takes no lock; no two threads may use it at once. The renderer's EQ switch calls SetFilter
    on a new stage, with an engine of that stage's own, before any other thread can reach either; it then swaps
    the stage in under the EQ's mutex, under which the audio thread runs Process and ClearState. So a processor
    is never replaced while it runs, and an engine is never used by two threads at once. Process allocates
    nothing.

    @code
    spatial::HpeqStage stage (framesPerBuffer);
    stage.SetFilter (framesPerBuffer, spatial::MakeHpeqKernel (headsetId, framesPerBuffer, &engine), &engine);
    stage.Process (block, block, framesPerBuffer);
    @endcode */
class EqStage
{
public:
    /** Two planar buffers of framesPerBuffer frames; no processor. */
    explicit EqStage (std::size_t framesPerBuffer);
    ~EqStage();

    EqStage (const EqStage&) = delete;
    EqStage& operator= (const EqStage&) = delete;

    /** Replaces the installed processor by a new one on `kernel` (both ears, cleared state); the stage keeps
        the kernel for as long as that processor lives. False, changing nothing, when the kernel or the engine
        is missing, or when blockSize or the engine's block size is not the stage's frames per buffer. An
        allocation failure throws after the old processor is gone: the stage then has none. */
    bool SetFilter (std::size_t blockSize, std::unique_ptr<const AudioBuffer> kernel, FftEngine* fftEngine);

    /** Forgets the installed processor's earlier blocks (its tail); nothing without a processor. Audio thread,
        under the EQ's mutex like Process. */
    void ClearState() noexcept;

    /** Filters numFrames stereo frames (at most the stage's frames per buffer; more are clamped) from `input`
        into `output`, which may be the same memory. 16-bit samples are divided by 32767 on the way in and
        multiplied by 32767, clamped to ±32767 and truncated on the way out. True when a processor ran. */
    bool Process (const float* input, float* output, std::size_t numFrames) noexcept;
    bool Process (const std::int16_t* input, std::int16_t* output, std::size_t numFrames) noexcept;
    bool Process (const float* const* input, float* const* output, std::size_t numFrames) noexcept;
    bool Process (const std::int16_t* const* input, std::int16_t* const* output, std::size_t numFrames) noexcept;

private:
    AudioBuffer planarIn;
    AudioBuffer planarOut;
    std::unique_ptr<const AudioBuffer> kernel;
    std::unique_ptr<StereoEqProcessor> filter;

    bool Filter() noexcept;
};

/** The headphone-EQ stage: runs the kernel of MakeHpeqKernel. */
class HpeqStage final : public EqStage
{
public:
    using EqStage::EqStage;
};

/** The preset-EQ stage: runs the kernel of MakePresetEqKernel. */
class PresetEqStage final : public EqStage
{
public:
    using EqStage::EqStage;
};
} // namespace spatial
