/*
 * Applies the fixed output gain and then the limiter to a stereo block. The four Process overloads
 * differ only in sample type and layout: each leaves the conversion to a shared helper, which
 * works through planarIn and planarOut with Limit as the step in between. InitLimiter has to
 * succeed before any sound gets through.
 */
#include "renderer/output/LimiterStage.h"

#include "renderer/buffers/SampleKernels.h"
#include "renderer/output/StereoHostBlock.h"
#include "renderer/settings/RendererConstants.h"

#include <iterator>

namespace spatial
{
namespace
{
constexpr std::size_t kStereo = 2;
}

LimiterStage::LimiterStage (int rate, std::size_t framesPerBuffer)
    : planarIn (kStereo, framesPerBuffer),
      planarOut (kStereo, framesPerBuffer),
      sampleRate (rate)
{
}

LimiterStage::~LimiterStage() = default;

bool LimiterStage::InitLimiter()
{
    if (limiter != nullptr)
        return false;
    // The limiter is stored in the member before it is configured, because ApplySettings refuses
    // while the member is null.
    limiter.reset (OutputLimiter::Create());
    if (limiter == nullptr)
        return false;
    OutputLimiter::Prepare (limiter.get(), static_cast<double> (sampleRate));
    ApplySettings (LimiterSettings {});
    // Cleared last, so that the first block starts without any history from the set-up.
    OutputLimiter::Reset (limiter.get());
    return true;
}

void LimiterStage::Reset() noexcept
{
    if (limiter != nullptr)
        OutputLimiter::Reset (limiter.get());
}

bool LimiterStage::ApplySettings (const LimiterSettings& settings)
{
    if (limiter == nullptr)
        return false;
    // The position in this array is the index given to SetParameter: detectorMode is 0,
    // altGainPath 6 and oversampling 10. Moving or inserting an entry would send values to the
    // wrong parameters.
    const double values[] = { static_cast<double> (settings.detectorMode),
                              settings.ceilingDb,
                              settings.kneeDb,
                              settings.bandTimeScale,
                              settings.releaseMs,
                              settings.midDetectorCutDb,
                              settings.altGainPath ? 1.0 : 0.0,
                              settings.midSide ? 1.0 : 0.0,
                              settings.sideCeilingOffsetDb,
                              settings.dryMix,
                              static_cast<double> (settings.oversampling) };
    for (std::uint32_t index = 0; index < std::size (values); ++index)
        OutputLimiter::SetParameter (limiter.get(), index, values[index]);
    return true;
}

bool LimiterStage::Limit (std::size_t frames) noexcept
{
    // Cleared before the limiter check, so that a stage without a limiter has silence to write
    // back.
    planarOut.Clear();
    if (limiter == nullptr)
        return false;
    // Its filters and detectors would keep a NaN for good, so what enters them is finite (also after the gain);
    // finite input, however loud, only drives the gain down.
    for (AudioChannel& channel : planarIn)
    {
        // The gain comes before the non-finite samples are zeroed, since it can create them: 3e38
        // raised by about 1.26 passes the float maximum of about 3.4e38, becomes infinite and is
        // then zeroed.
        ScaleSamples (frames, kOutputGain, channel.begin(), channel.begin());
        ZeroNonFinite (frames, channel.begin());
    }
    OutputLimiter::Process (limiter.get(), planarIn[0].begin(), planarIn[1].begin(), planarOut[0].begin(),
                            planarOut[1].begin(), static_cast<std::int32_t> (frames));
    return true;
}

bool LimiterStage::Process (const float* input, float* output, std::size_t numFrames) noexcept
{
    // The helper passes the frame count to use, which is lower than numFrames when the host's
    // block is longer than the stage's buffers.
    return ProcessInterleavedStereo (input, output, numFrames, planarIn, planarOut,
                                     [this] (std::size_t frames) { return Limit (frames); });
}

bool LimiterStage::Process (const std::int16_t* input, std::int16_t* output, std::size_t numFrames) noexcept
{
    return ProcessInterleavedStereo (input, output, numFrames, planarIn, planarOut,
                                     [this] (std::size_t frames) { return Limit (frames); });
}

bool LimiterStage::Process (const float* const* input, float* const* output, std::size_t numFrames) noexcept
{
    return ProcessPlanarStereo (input, output, numFrames, planarIn, planarOut,
                                [this] (std::size_t frames) { return Limit (frames); });
}

bool LimiterStage::Process (const std::int16_t* const* input, std::int16_t* const* output,
                            std::size_t numFrames) noexcept
{
    return ProcessPlanarStereo (input, output, numFrames, planarIn, planarOut,
                                [this] (std::size_t frames) { return Limit (frames); });
}
} // namespace spatial
