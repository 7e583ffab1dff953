#include "renderer/output/EqStage.h"

#include "renderer/buffers/SampleKernels.h"
#include "renderer/output/StereoHostBlock.h"

namespace spatial
{
namespace
{
constexpr std::size_t kStereo = 2;
}

EqStage::EqStage (std::size_t framesPerBuffer)
    : planarIn (kStereo, framesPerBuffer),
      planarOut (kStereo, framesPerBuffer)
{
}

EqStage::~EqStage() = default;

bool EqStage::SetFilter (std::size_t blockSize, std::unique_ptr<const AudioBuffer> newKernel, FftEngine* fftEngine)
{
    const std::size_t frames = planarIn.GetFrameCount();
    if (newKernel == nullptr || fftEngine == nullptr || blockSize != frames
        || fftEngine->GetFramesPerBuffer() != frames)
        return false;
    // The old processor points into the old kernel: it goes first.
    filter.reset();
    kernel = std::move (newKernel);
    filter = std::make_unique<StereoEqProcessor> (*kernel, *kernel, blockSize, fftEngine);
    return true;
}

void EqStage::ClearState() noexcept
{
    if (filter != nullptr)
        filter->ClearState();
}

bool EqStage::Filter() noexcept
{
    planarOut.Clear();
    if (filter == nullptr)
        return false;
    // A sample that is not finite would sound through the filter's whole length: the input is cleaned, and a block
    // that still comes out non-finite (finite samples that overflowed) clears the filter and plays as silence.
    for (AudioChannel& channel : planarIn)
        ZeroNonFinite (planarIn.GetFrameCount(), channel.begin());
    filter->Process (planarIn, &planarOut);
    if (! IsFinite (planarOut, planarOut.GetFrameCount()))
    {
        filter->ClearState();
        planarOut.Clear();
    }
    return true;
}

bool EqStage::Process (const float* input, float* output, std::size_t numFrames) noexcept
{
    return ProcessInterleavedStereo (input, output, numFrames, planarIn, planarOut,
                                     [this] (std::size_t) { return Filter(); });
}

bool EqStage::Process (const std::int16_t* input, std::int16_t* output, std::size_t numFrames) noexcept
{
    return ProcessInterleavedStereo (input, output, numFrames, planarIn, planarOut,
                                     [this] (std::size_t) { return Filter(); });
}

bool EqStage::Process (const float* const* input, float* const* output, std::size_t numFrames) noexcept
{
    return ProcessPlanarStereo (input, output, numFrames, planarIn, planarOut,
                                [this] (std::size_t) { return Filter(); });
}

bool EqStage::Process (const std::int16_t* const* input, std::int16_t* const* output, std::size_t numFrames) noexcept
{
    return ProcessPlanarStereo (input, output, numFrames, planarIn, planarOut,
                                [this] (std::size_t) { return Filter(); });
}
} // namespace spatial
