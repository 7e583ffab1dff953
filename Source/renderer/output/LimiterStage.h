// The last output stage: the fixed +2 dB gain and the output limiter, on the host's stereo block.
#pragma once

#include "limiter/LimiterSettings.h"
#include "limiter/OutputLimiter.h"
#include "renderer/buffers/AudioBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace spatial
{
/** Converts the host's stereo block (interleaved or planar, float or 16-bit) to planar float, raises it by
    kOutputGain and limits it to the ceiling (-0.1 dB full scale with the fixed settings), then writes it back.
    Without a limiter it writes silence and reports false: the host never hears the unlimited signal.

    Threads: construction, InitLimiter, ApplySettings and destruction on the thread that creates the renderer;
    Process on the audio thread only, allocating nothing. No lock: nothing else touches the stage meanwhile.

    @code
    spatial::LimiterStage stage (48000, framesPerBuffer);
    if (! stage.InitLimiter())
        return false;
    stage.Process (block, block, framesPerBuffer);
    @endcode */
class LimiterStage
{
public:
    LimiterStage (int sampleRate, std::size_t framesPerBuffer);
    ~LimiterStage();

    LimiterStage (const LimiterStage&) = delete;
    LimiterStage& operator= (const LimiterStage&) = delete;

    /** Makes, prepares, configures (the fixed settings) and resets the limiter. False when the stage already
        has one (which stays untouched) or it cannot be made. */
    bool InitLimiter();

    /** Sets the limiter's eleven parameters; false without a limiter. */
    bool ApplySettings (const LimiterSettings& settings);

    /** Limits numFrames stereo frames (at most the stage's frames per buffer; more are clamped) from `input` into
        `output`, which may be the same memory. 16-bit samples are divided by 32767 on the way in and multiplied
        by 32767, clamped to ±32767 and truncated on the way out. True when the limiter ran. */
    bool Process (const float* input, float* output, std::size_t numFrames) noexcept;
    bool Process (const std::int16_t* input, std::int16_t* output, std::size_t numFrames) noexcept;
    bool Process (const float* const* input, float* const* output, std::size_t numFrames) noexcept;
    bool Process (const std::int16_t* const* input, std::int16_t* const* output, std::size_t numFrames) noexcept;

    /** Forgets the limiter's earlier blocks (delay lines, smoothers, look-ahead) without touching its settings;
        nothing without a limiter. Audio thread; allocates nothing. */
    void Reset() noexcept;

    /** The limiter (null before InitLimiter), for inspection. */
    const OutputLimiter* GetLimiter() const noexcept { return limiter.get(); }

private:
    struct LimiterDeleter
    {
        void operator() (OutputLimiter* l) const noexcept { OutputLimiter::Destroy (l); }
    };

    AudioBuffer planarIn;
    AudioBuffer planarOut;
    std::unique_ptr<OutputLimiter, LimiterDeleter> limiter;
    std::int32_t sampleRate;

    bool Limit (std::size_t frames) noexcept;
};
} // namespace spatial
