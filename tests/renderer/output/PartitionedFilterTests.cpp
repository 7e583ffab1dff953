/*
 * Checks block-wise convolution with a partitioned kernel against a reference that convolves
 * directly in the time domain. A response is first cut into spectra, one per block-sized
 * partition, and a stream is then pushed through block by block: forward transform, filter, read
 * the output. Kernel, filter and FFT engine have to be built for the same block size, and one
 * engine serves the kernel and every filter that uses it. The later tests drive the same path
 * through the stereo processor, one kernel for both ears, and also count its heap operations.
 */
#include "renderer/output/PartitionedFilter.h"
#include "renderer/output/PartitionedKernel.h"
#include "renderer/output/StereoEqProcessor.h"

#include "AllocationCounter.h"
#include "EqReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace spatial
{
namespace
{
using test::DirectConvolution;
using test::RandomResponse;
using test::RandomSignal;
using test::UnitImpulse;

// The response's own length is passed as the tap count, so the kernel gets just as many partitions
// as the response needs. The engine must have been made for the same blockSize.
std::unique_ptr<AudioBuffer> KernelOf (const std::vector<float>& response, std::size_t blockSize, FftEngine& engine)
{
    AudioBuffer ir (1, response.size());
    std::copy (response.begin(), response.end(), ir[0].begin());
    return MakePartitionedKernel (response.size(), blockSize, &engine, ir[0]);
}

TEST (MakePartitionedKernel, CutsResponsesIntoBlockSizedPartitionsOfFftSizeSpectra)
{
    struct Case
    {
        std::size_t blockSize, taps, fftSize, partitions;
    };
    // Partitions are taps / blockSize rounded up, and the FFT size is the smallest power of two
    // that holds two blocks. For 100 and 256 taps that is 3 partitions, and 2 * 100 = 200 becomes
    // 256.
    const Case cases[] = {
        { 32, 256, 64, 8 },     { 32, 512, 64, 16 },    { 64, 256, 128, 4 },   { 64, 512, 128, 8 },
        { 100, 256, 256, 3 },   { 128, 256, 256, 2 },   { 128, 512, 256, 4 },  { 256, 256, 512, 1 },
        { 256, 512, 512, 2 },   { 480, 256, 1024, 1 },  { 480, 512, 1024, 2 }, { 512, 512, 1024, 1 },
        { 1024, 256, 2048, 1 }, { 1024, 512, 2048, 1 },
    };
    for (const Case& c : cases)
    {
        FftEngine engine (c.blockSize);
        const auto kernel = KernelOf (UnitImpulse (c.taps), c.blockSize, engine);
        // A kernel is an ordinary buffer with one channel per partition and one frame per FFT
        // value.
        EXPECT_EQ (kernel->GetChannelCount(), c.partitions) << "B " << c.blockSize << ", " << c.taps << " taps";
        EXPECT_EQ (kernel->GetFrameCount(), c.fftSize) << "B " << c.blockSize;
    }
}

// Streams `frames` samples through one ear in blocks of B, as the EQ stages do.
std::vector<float> FilterStream (const std::vector<float>& input, const std::vector<float>& response,
                                 std::size_t blockSize)
{
    FftEngine engine (blockSize);
    // The local pointer keeps ownership; the filter gets a reference and a raw pointer. Declared
    // before the filter, the kernel is destroyed after it.
    const auto kernel = KernelOf (response, blockSize, engine);
    kavrel::PartitionedFilter filter (*kernel, blockSize, &engine);
    filter.SetKernel (kernel.get());
    AudioBuffer block (1, blockSize), spectrum (1, engine.GetFftSize()), output (1, blockSize);
    std::vector<float> result (input.size());
    // The input length must be a multiple of blockSize, because each pass copies a whole block in
    // and out. The result is as long as the input, so a tail that rings on past the last block is
    // dropped.
    for (std::size_t start = 0; start < input.size(); start += blockSize)
    {
        std::copy_n (input.begin() + start, blockSize, block[0].begin());
        engine.ForwardTransform (block[0], &spectrum[0]);
        filter.Filter (spectrum[0]);
        filter.GetOutput (output[0]);
        std::copy_n (output[0].begin(), blockSize, result.begin() + start);
    }
    return result;
}

// The largest absolute difference over the frames of actual; expected must be at least as long.
// Empty input gives 0.
double MaxError (const std::vector<float>& actual, const std::vector<double>& expected)
{
    double worst = 0.0;
    for (std::size_t n = 0; n < actual.size(); ++n)
        worst = std::max (worst, std::fabs (actual[n] - expected[n]));
    return worst;
}

struct ResponseCase
{
    std::string name;
    std::vector<float> taps;
};

std::vector<ResponseCase> Responses()
{
    return { { "unit impulse", UnitImpulse (256) },
             { "random 256 taps", RandomResponse (256, 11) },
             { "random 512 taps", RandomResponse (512, 12) } };
}

TEST (PartitionedFilter, StreamEqualsDirectConvolutionWithoutDelay)
{
    // 48, 100 and 480 are no powers of two, so their FFT is longer than two blocks. At 16384 even
    // the longest response fits into one partition.
    const std::size_t blockSizes[] = { 32, 48, 100, 256, 480, 512, 16384 };
    for (std::size_t blockSize : blockSizes)
    {
        // At least four blocks, and always past the longest response so every partition takes part.
        const std::size_t blocks = std::max<std::size_t> (5, 2 + 512 / blockSize);
        // For 32 this gives 2 + 16 = 18 blocks, or 576 samples against 512 taps; from 256 upwards
        // the minimum of 5 applies.
        const std::vector<float> input = RandomSignal (blocks * blockSize, static_cast<unsigned> (blockSize));
        for (const ResponseCase& response : Responses())
        {
            const std::vector<float> output = FilterStream (input, response.taps, blockSize);
            EXPECT_LT (MaxError (output, DirectConvolution (input, response.taps)), 1e-5)
                << "B " << blockSize << ", " << response.name;
        }
    }
}

TEST (PartitionedFilter, ImpulseInAnyBlockComesOutInThatBlockAtTheSameFrame)
{
    const std::size_t blockSize = 64;
    const std::vector<float> response = RandomResponse (256, 3);
    for (std::size_t block : { 0u, 1u, 4u })
    {
        std::vector<float> input (12 * blockSize, 0.0f);
        // Impulses land on frames 17, 81 and 273. From any of them the 256 taps run across block
        // borders, and the latest ends at frame 528 of 768.
        const std::size_t frame = block * blockSize + 17;
        input[frame] = 1.0f;
        const std::vector<float> output = FilterStream (input, response, blockSize);
        for (std::size_t n = 0; n < frame; ++n)
            ASSERT_NEAR (output[n], 0.0f, 1e-6) << "before the impulse, frame " << n;
        for (std::size_t j = 0; j < response.size(); ++j)
            ASSERT_NEAR (output[frame + j], response[j], 1e-6) << "block " << block << ", tap " << j;
    }
}

// Members are initialised in the order they are declared, so engine and kernel must stay above
// processor, which is built from both.
struct StereoStream
{
    std::size_t blockSize;
    FftEngine engine;
    std::unique_ptr<AudioBuffer> kernel;
    StereoEqProcessor processor;
    AudioBuffer input, output;

    StereoStream (std::size_t frames, const std::vector<float>& response)
        : blockSize (frames),
          engine (frames),
          kernel (KernelOf (response, frames, engine)),
          processor (*kernel, *kernel, frames, &engine),
          input (2, frames),
          output (2, frames)
    {
    }
};

TEST (StereoEqProcessor, EarsAreFilteredIndependentlyWithOneKernelAndOneEngine)
{
    for (std::size_t blockSize : { 48u, 256u })
    {
        const std::vector<float> response = RandomResponse (512, 5);
        StereoStream stream (blockSize, response);
        const std::size_t frames = 6 * blockSize;
        const std::vector<float> left = RandomSignal (frames, 21);
        std::vector<float> right (frames, 0.0f);
        // Noise on the left and a lone impulse on the right make the ears so different that any
        // leak from one into the other would show as an error.
        right[3 * blockSize + 5] = 1.0f;
        std::vector<float> leftOut (frames), rightOut (frames);
        for (std::size_t start = 0; start < frames; start += blockSize)
        {
            std::copy_n (left.begin() + start, blockSize, stream.input[0].begin());
            std::copy_n (right.begin() + start, blockSize, stream.input[1].begin());
            stream.processor.Process (stream.input, &stream.output);
            std::copy_n (stream.output[0].begin(), blockSize, leftOut.begin() + start);
            std::copy_n (stream.output[1].begin(), blockSize, rightOut.begin() + start);
        }
        EXPECT_LT (MaxError (leftOut, DirectConvolution (left, response)), 1e-5) << "left, B " << blockSize;
        EXPECT_LT (MaxError (rightOut, DirectConvolution (right, response)), 1e-5) << "right, B " << blockSize;
    }
}

TEST (StereoEqProcessor, ProcessAllocatesNothing)
{
    // Everything that needs memory is made before the count starts. 512 taps in blocks of 128 are
    // four partitions, so eight blocks cover that number twice.
    StereoStream stream (128, RandomResponse (512, 8));
    const std::vector<float> noise = RandomSignal (128, 9);
    std::copy (noise.begin(), noise.end(), stream.input[0].begin());
    std::copy (noise.begin(), noise.end(), stream.input[1].begin());
    EXPECT_EQ (tessary::test::CountHeapOperations ([&] {
                   for (int block = 0; block < 8; ++block)
                       stream.processor.Process (stream.input, &stream.output);
               }),
               0u);
}
} // namespace
} // namespace spatial
