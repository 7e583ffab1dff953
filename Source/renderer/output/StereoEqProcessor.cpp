/*
 * Filters a stereo block in the frequency domain, one ear after the other. Process clears the
 * output, then ProcessEar transforms an ear's input, runs that ear's filter on the spectrum and
 * adds the result to the output channel. Both ears share the engine and one spectrum buffer, so
 * the left must finish before the right starts.
 */
#include "renderer/output/StereoEqProcessor.h"

#include "renderer/buffers/SampleKernels.h"

namespace spatial
{
StereoEqProcessor::StereoEqProcessor (const AudioBuffer& leftKernel, const AudioBuffer& rightKernel,
                                      std::size_t blockSize, FftEngine* engine)
    : fftEngine (engine),
      spectrum (1, engine->GetFftSize()),
      leftOutput (1, blockSize),
      rightOutput (1, blockSize)
{
    leftFilter = std::make_unique<kavrel::PartitionedFilter> (leftKernel, blockSize, fftEngine);
    rightFilter = std::make_unique<kavrel::PartitionedFilter> (rightKernel, blockSize, fftEngine);
    leftFilter->SetKernel (&leftKernel);
    rightFilter->SetKernel (&rightKernel);
}

StereoEqProcessor::~StereoEqProcessor() = default;

void StereoEqProcessor::Process (const AudioBuffer& input, AudioBuffer* output) noexcept
{
    // Needed because ProcessEar adds to what is there; input must be a separate buffer, as it is
    // read only afterwards.
    output->Clear();
    ProcessEar (input[0], *leftFilter, leftOutput, (*output)[0]);
    ProcessEar (input[1], *rightFilter, rightOutput, (*output)[1]);
}

void StereoEqProcessor::ClearState() noexcept
{
    // Only the filters need a reset: the spectrum is rewritten from the input before each use.
    leftFilter->ClearState();
    rightFilter->ClearState();
}

void StereoEqProcessor::ProcessEar (const AudioChannel& input, kavrel::PartitionedFilter& filter,
                                    AudioBuffer& earOutput, AudioChannel& output) noexcept
{
    fftEngine->ForwardTransform (input, &spectrum[0]);
    filter.Filter (spectrum[0]);
    filter.GetOutput (earOutput[0]);
    AddSamples (earOutput.GetFrameCount(), output.begin(), earOutput[0].begin(), output.begin());
}
} // namespace spatial
