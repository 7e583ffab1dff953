#include "renderer/ambisonics/ShBinauralDecoder.h"

#include "renderer/ambisonics/ShMaths.h"
#include "renderer/buffers/SampleKernels.h"

#include <algorithm>

namespace spatial
{
namespace
{
std::unique_ptr<PartitionedConvolver> MakeFilter (const AudioChannel& kernel, std::size_t framesPerBlock,
                                                  FftEngine* engine)
{
    auto filter = std::make_unique<PartitionedConvolver> (kernel.GetFrameCount(), framesPerBlock, engine);
    filter->SetKernel (kernel);
    return filter;
}
} // namespace

ShBinauralDecoder::ShBinauralDecoder (const AudioBuffer& shHrirs, std::size_t framesPerBlock, FftEngine* fftEngine)
    : engine (fftEngine),
      spectrum (1, fftEngine->GetFftSize()),
      leftBlock (1, framesPerBlock)
{
    for (std::size_t k = 0; k < shHrirs.GetChannelCount(); ++k)
        leftFilters.push_back (MakeFilter (shHrirs[k], framesPerBlock, engine));
}

ShBinauralDecoder::ShBinauralDecoder (const AudioBuffer& leftShHrirs, const AudioBuffer& rightShHrirs,
                                      std::size_t framesPerBlock, FftEngine* fftEngine)
    : engine (fftEngine),
      spectrum (1, fftEngine->GetFftSize()),
      leftBlock (1, framesPerBlock),
      rightBlock (1, framesPerBlock)
{
    const std::size_t channels = std::min (leftShHrirs.GetChannelCount(), rightShHrirs.GetChannelCount());
    for (std::size_t k = 0; k < channels; ++k)
    {
        leftFilters.push_back (MakeFilter (leftShHrirs[k], framesPerBlock, engine));
        rightFilters.push_back (MakeFilter (rightShHrirs[k], framesPerBlock, engine));
    }
}

ShBinauralDecoder::ShBinauralDecoder (const AudioBuffer& leftShHrirs, const AudioBuffer& rightShHrirs,
                                      std::size_t framesPerBlock, std::unique_ptr<FftEngine> ownEngine)
    : ShBinauralDecoder (leftShHrirs, rightShHrirs, framesPerBlock, ownEngine.get())
{
    ownedEngine = std::move (ownEngine);
}

void ShBinauralDecoder::ClearState()
{
    for (auto& filter : leftFilters)
        filter->ClearHistory();
    for (auto& filter : rightFilters)
        filter->ClearHistory();
}

void ShBinauralDecoder::Process (const AudioBuffer& input, AudioBuffer* output)
{
    output->Clear();
    const std::size_t inputChannels = input.GetChannelCount();
    const bool useRightSet = ! rightFilters.empty() && rightFilters.size() == inputChannels;
    const std::size_t channels = std::min (inputChannels, leftFilters.size());
    AudioChannel& left = (*output)[0];
    AudioChannel& right = (*output)[1];

    for (std::size_t k = 0; k < channels; ++k)
    {
        engine->ForwardTransform (input[k], &spectrum[0]);
        leftFilters[k]->Filter (spectrum[0]);
        leftFilters[k]->GetOutput (&leftBlock[0]);
        const AudioChannel* rightResult = &leftBlock[0];
        if (useRightSet)
        {
            rightFilters[k]->Filter (spectrum[0]);
            rightFilters[k]->GetOutput (&rightBlock[0]);
            rightResult = &rightBlock[0];
        }
        left += leftBlock[0];
        if (AcnToOrder (k) >= 0)
            right += *rightResult;
        else
            right -= *rightResult;
    }
}

void MidSideToStereo (const AudioBuffer& input, AudioBuffer* output)
{
    AudioChannel& left = (*output)[0];
    AudioChannel& right = (*output)[1];
    left = input[0];
    left += input[1];
    ScaleSamples (left.GetFrameCount(), 0.5f, left.begin(), left.begin());
    right = input[0];
    right -= input[1];
    ScaleSamples (right.GetFrameCount(), 0.5f, right.begin(), right.begin());
}
} // namespace spatial
