/*
 * Checks PartitionedConvolver against convolution sums computed in the time domain in double
 * precision. Stream joins an engine and a convolver, and its Run takes one block through the
 * forward transform, Filter and GetOutput. The convolver carries history from block to block, so
 * blocks must be run in stream order. Where the kernel stays fixed a plain convolution is enough;
 * where it changes, Reference works out which kernel and which input blocks meet in each output
 * block. Further tests cover clearing the history, limits on kernel size and heap use.
 */
#include "renderer/convolution/PartitionedConvolver.h"

#include "AllocationCounter.h"
#include "RandomSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace spatial
{
namespace
{
using test::RandomSignal;

// Callers often pass element 0 of the returned temporary straight to SetKernel. The buffer lives
// only to the end of that statement, so the convolver must have taken what it needs by then.
AudioBuffer MakeChannel (const std::vector<float>& values)
{
    AudioBuffer buffer (1, values.size());
    std::copy (values.begin(), values.end(), buffer[0].begin());
    return buffer;
}

// The defining sums of uniformly partitioned convolution, in double precision and in the time domain.
// Block t's output is z_t[0, B) + z_{t-1}[B, 2B), where z_t = sum over partitions i of (input block t - i) * (kernel
// partition i), both as plain B-frame sequences, with the kernel that was active when block t was filtered.
// visible(t, s) says whether input block s still takes part in block t (history kept over a change of length).
struct Reference
{
    std::size_t frames;
    // Entry t of both vectors belongs to block t, and both must be filled up to t before Block (t)
    // is called.
    std::vector<std::vector<float>> inputBlocks;
    std::vector<std::vector<float>> kernels; // the kernel active at each block

    template <typename Visible>
    std::vector<double> Block (std::size_t t, Visible visible) const
    {
        std::vector<double> output (frames, 0.0);
        // Adds the samples from..to of one block's z to the output, moved down by shift, so that
        // the second half of a z lands at frame 0.
        auto addSegment = [&] (std::size_t block, std::size_t from, std::size_t to, std::size_t shift) {
            const std::vector<float>& kernel = kernels[block];
            // Rounds up, but counts one partition even for an empty kernel: 300 samples in blocks
            // of 256 make 2, and 0 samples make 1.
            const std::size_t partitions = std::max<std::size_t> (1, (kernel.size() + frames - 1) / frames);
            // The second condition stops at the first block of the stream, before which there was
            // no input.
            for (std::size_t i = 0; i < partitions && i <= block; ++i)
            {
                if (! visible (block, block - i))
                    continue;
                const std::vector<float>& x = inputBlocks[block - i];
                for (std::size_t n = from; n < to; ++n)
                {
                    // Terms x[n − j] · kernel[i·B + j] with both indices inside their block.
                    const std::size_t firstJ = n >= frames ? n - frames + 1 : 0;
                    // With B = 32 and n = 40, j runs from 9 to 31, which keeps n - j between 31
                    // and 9. A partly filled partition ends sooner: for a kernel of 33 samples,
                    // partition 1 has only j = 0.
                    const std::size_t lastJ = std::min ({ n, frames - 1, kernel.size() > i * frames ? kernel.size() - i * frames - 1 : 0 });
                    // An empty kernel still has partition 0, and the limit above falls back to 0
                    // for it; without this check the loop would read kernel[0].
                    if (kernel.size() <= i * frames)
                        continue;
                    for (std::size_t j = firstJ; j <= lastJ; ++j)
                        output[n - shift] += static_cast<double> (x[n - j]) * static_cast<double> (kernel[i * frames + j]);
                }
            }
        };
        addSegment (t, 0, frames, 0);
        // The previous block's second half is computed with kernels[t - 1]. After a kernel change
        // the old kernel's tail is therefore still heard for one block.
        if (t > 0)
            addSegment (t - 1, frames, 2 * frames, frames);
        return output;
    }
};

double MaxAbs (const std::vector<double>& values)
{
    double peak = 0.0;
    for (double v : values)
        peak = std::max (peak, std::fabs (v));
    return peak;
}

struct Stream
{
    // The engine is declared first because members are initialised in that order: the convolver
    // receives its address, and the spectrum takes its size from it.
    FftEngine engine;
    PartitionedConvolver convolver;
    AudioBuffer block, spectrum, output;

    // kernelLength sets the partitions in use at the start and capacity the most that may follow,
    // both in samples. For 32 frames, 40 and 64 give two partitions each.
    Stream (std::size_t frames, std::size_t kernelLength, std::size_t capacity)
        : engine (frames),
          convolver (kernelLength, frames, capacity, &engine),
          block (1, frames),
          spectrum (1, engine.GetFftSize()),
          output (1, frames)
    {
    }

    void Run (const std::vector<float>& input)
    {
        // The input must not exceed one block. A shorter one would leave the end of the previous
        // block in place.
        std::copy (input.begin(), input.end(), block[0].begin());
        engine.ForwardTransform (block[0], &spectrum[0]);
        // Filter takes the block into the history, so it must be called once for each block;
        // GetOutput only reads the result.
        convolver.Filter (spectrum[0]);
        convolver.GetOutput (&output[0]);
    }
};

void ExpectBlockNear (const AudioChannel& actual, const std::vector<double>& expected, double level, const char* what,
                      std::size_t block)
{
    // The bound scales with the peak the caller passes, so quiet samples are judged by the
    // rounding error of the loud ones around them.
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR (actual[i], expected[i], 1e-5 * level) << what << ", block " << block << ", frame " << i;
}

TEST (PartitionedConvolver, StreamEqualsDirectConvolutionForEveryBlockAndKernelLength)
{
    // The lengths lie around the block boundaries. For 48 frames they are 0, 1, 47, 48, 49, 300
    // and 243.
    for (const std::size_t frames : { 32u, 48u, 100u, 256u })
        for (const std::size_t length : { std::size_t { 0 }, std::size_t { 1 }, frames - 1, frames, frames + 1,
                                          std::size_t { 300 }, 5 * frames + 3 })
        {
            const std::vector<float> kernel = RandomSignal (length, 3);
            // The stream outlasts the kernel, so that every partition meets input: 243 samples in
            // blocks of 48 give 5 + 6 = 11 blocks.
            const std::size_t blocks = length / frames + 6;
            const std::vector<float> input = RandomSignal (blocks * frames, 4);

            Stream stream (frames, length, length);
            ASSERT_TRUE (stream.convolver.SetKernel (MakeChannel (kernel)[0]));
            EXPECT_EQ (stream.convolver.GetPartitionCount(), std::max<std::size_t> (1, (length + frames - 1) / frames));

            // Plain full-length convolution of the whole stream in double precision.
            std::vector<double> expected (input.size(), 0.0);
            for (std::size_t n = 0; n < input.size(); ++n)
                for (std::size_t k = 0; k < length && k <= n; ++k)
                    expected[n] += static_cast<double> (input[n - k]) * static_cast<double> (kernel[k]);
            // The floor of 1 keeps the tolerance above zero when the kernel is empty and all
            // expected samples are 0.
            const double level = std::max (1.0, MaxAbs (expected));

            for (std::size_t t = 0; t < blocks; ++t)
            {
                stream.Run (std::vector<float> (input.begin() + static_cast<long> (t * frames),
                                                input.begin() + static_cast<long> ((t + 1) * frames)));
                const std::vector<double> block (expected.begin() + static_cast<long> (t * frames),
                                                 expected.begin() + static_cast<long> ((t + 1) * frames));
                SCOPED_TRACE (testing::Message() << "B " << frames << ", kernel " << length);
                ExpectBlockNear (stream.output[0], block, level, "direct", t);
            }
        }
}

TEST (PartitionedConvolver, KernelChangeInMidStreamFollowsThePartitionedSums)
{
    struct Case
    {
        std::size_t before;
        std::size_t after;
    };
    // The pairs cover an unchanged length, shrinking, growing from less than one block and
    // starting from an empty kernel.
    for (const std::size_t frames : { 32u, 48u, 100u, 256u })
        for (const Case change : { Case { 300, 300 }, Case { 5 * frames + 3, frames + 1 }, Case { frames - 1, 5 * frames + 3 },
                                   Case { 0, 300 }, Case { 4 * frames, 2 * frames } })
        {
            // Both kernels must fit, or the second SetKernel would be refused.
            const std::size_t capacity = std::max (change.before, change.after);
            const std::size_t blocks = 16, changeBlock = 7;
            Stream stream (frames, change.before, capacity);
            const std::vector<float> first = RandomSignal (change.before, 21), second = RandomSignal (change.after, 22);
            ASSERT_TRUE (stream.convolver.SetKernel (MakeChannel (first)[0]));

            Reference reference { frames, {}, {} };
            for (std::size_t t = 0; t < blocks; ++t)
            {
                reference.inputBlocks.push_back (RandomSignal (frames, 100 + static_cast<unsigned> (t)));
                reference.kernels.push_back (t < changeBlock ? first : second);
            }
            // A longer kernel's added partitions start from silence: only the input blocks that were still in the
            // old history (the newest partitions_before − 1 of them) meet them.
            const std::size_t partitionsBefore = std::max<std::size_t> (1, (change.before + frames - 1) / frames);
            const std::size_t partitionsAfter = std::max<std::size_t> (1, (change.after + frames - 1) / frames);
            auto visible = [&] (std::size_t t, std::size_t s) {
                // Blocks before the change use the old kernel with its complete history, and a
                // kernel with no more partitions than before finds all the blocks it needs in that
                // history.
                if (t < changeBlock || partitionsAfter <= partitionsBefore)
                    return true;
                // Written as a sum because the difference could drop below zero in unsigned
                // arithmetic. The growing cases start with one partition, so s + 1 >= 8 admits
                // only blocks from 7 on.
                return s + partitionsBefore >= changeBlock + 1;
            };

            for (std::size_t t = 0; t < blocks; ++t)
            {
                // The kernel is set before block 7 runs and so already filters it, matching the
                // choice of kernels stored in the reference.
                if (t == changeBlock)
                {
                    ASSERT_TRUE (stream.convolver.SetKernel (MakeChannel (second)[0]));
                }
                stream.Run (reference.inputBlocks[t]);
                const std::vector<double> expected = reference.Block (t, visible);
                SCOPED_TRACE (testing::Message() << "B " << frames << ", kernel " << change.before << " -> " << change.after);
                ExpectBlockNear (stream.output[0], expected, std::max (1.0, MaxAbs (expected)), "after change", t);
            }
        }
}

TEST (PartitionedConvolver, DelayKernelDelaysAndOutputCanBeReadTwice)
{
    const std::size_t frames = 64;
    std::vector<float> kernel (frames + 4, 0.0f);
    // The impulse sits at index 67, which is frame 3 of partition 1, so the delay needs both a
    // whole block of history and a shift inside a block.
    kernel[frames + 3] = 1.0f;
    Stream stream (frames, kernel.size(), kernel.size());
    stream.convolver.SetKernel (MakeChannel (kernel)[0]);
    const std::vector<float> input = RandomSignal (4 * frames, 9);
    std::vector<float> output;
    for (std::size_t t = 0; t < 4; ++t)
    {
        stream.Run (std::vector<float> (input.begin() + static_cast<long> (t * frames),
                                        input.begin() + static_cast<long> ((t + 1) * frames)));
        AudioBuffer again (1, frames);
        // Run has already read the output once. The second read must match exactly, so GetOutput
        // may not consume or change what it reads.
        stream.convolver.GetOutput (&again[0]);
        for (std::size_t i = 0; i < frames; ++i)
        {
            ASSERT_EQ (again[0][i], stream.output[0][i]);
            output.push_back (stream.output[0][i]);
        }
    }
    // The first 67 samples are silent, and output[67] is input[0].
    for (std::size_t n = 0; n < output.size(); ++n)
        ASSERT_NEAR (output[n], n >= frames + 3 ? input[n - frames - 3] : 0.0f, 1e-5f) << "frame " << n;
}

TEST (PartitionedConvolver, ClearHistoryForgetsTheStreamAndKeepsTheKernel)
{
    // A three-partition kernel: the stream heard before the clear would ring on through two more blocks.
    const std::size_t frames = 64;
    const std::vector<float> kernel = RandomSignal (3 * frames, 4);
    const std::vector<float> before = RandomSignal (3 * frames, 5);
    const std::vector<float> after = RandomSignal (3 * frames, 6);

    Stream cleared (frames, kernel.size(), kernel.size());
    // The control stream never hears the signal from before the clear; apart from that both
    // streams get the same kernel and blocks.
    Stream fresh (frames, kernel.size(), kernel.size());
    cleared.convolver.SetKernel (MakeChannel (kernel)[0]);
    fresh.convolver.SetKernel (MakeChannel (kernel)[0]);
    const auto blockOf = [&] (const std::vector<float>& signal, std::size_t t) {
        return std::vector<float> (signal.begin() + static_cast<long> (t * frames),
                                   signal.begin() + static_cast<long> ((t + 1) * frames));
    };

    for (std::size_t t = 0; t < 3; ++t)
        cleared.Run (blockOf (before, t));
    cleared.convolver.ClearHistory();

    for (std::size_t t = 0; t < 3; ++t)
    {
        cleared.Run (blockOf (after, t));
        fresh.Run (blockOf (after, t));
        // Exact equality leaves no room for a remainder of the old stream, whether from stored
        // input spectra or from the saved second half of the last block.
        for (std::size_t i = 0; i < frames; ++i)
            ASSERT_EQ (cleared.output[0][i], fresh.output[0][i]) << "block " << t << ", frame " << i;
    }
}

TEST (PartitionedConvolver, SetKernelPartitionReplacesExactlyOnePartition)
{
    const std::size_t frames = 32;
    std::vector<float> kernel = RandomSignal (3 * frames, 5);
    Stream stream (frames, kernel.size(), kernel.size());
    stream.convolver.SetKernel (MakeChannel (kernel)[0]);

    const std::vector<float> replacement = RandomSignal (frames, 6);
    ASSERT_TRUE (stream.convolver.SetKernelPartition (1, MakeChannel (replacement)[0]));
    // Partition 1 covers samples 32 to 63, so the same range is replaced in the reference kernel.
    // The change comes before the first block, so one kernel holds for the whole stream.
    std::copy (replacement.begin(), replacement.end(), kernel.begin() + frames);

    Reference reference { frames, {}, {} };
    for (std::size_t t = 0; t < 6; ++t)
    {
        reference.inputBlocks.push_back (RandomSignal (frames, 40 + static_cast<unsigned> (t)));
        reference.kernels.push_back (kernel);
        stream.Run (reference.inputBlocks[t]);
        const auto expected = reference.Block (t, [] (std::size_t, std::size_t) { return true; });
        ExpectBlockNear (stream.output[0], expected, std::max (1.0, MaxAbs (expected)), "partition", t);
    }
}

TEST (PartitionedConvolver, RefusesKernelsAndPartitionsBeyondItsCapacity)
{
    const std::size_t frames = 32;
    Stream stream (frames, 40, 64);
    EXPECT_EQ (stream.convolver.GetMaximumPartitionCount(), 2u);
    EXPECT_EQ (stream.convolver.GetPartitionCount(), 2u);

    std::vector<float> impulse (1, 1.0f);
    // A kernel of one sample lowers the count to one partition, which makes it visible below if a
    // refused call changes the count.
    ASSERT_TRUE (stream.convolver.SetKernel (MakeChannel (impulse)[0]));
    EXPECT_EQ (stream.convolver.GetPartitionCount(), 1u);
    // 65 samples would need a third partition, and index 2 would be that third partition; the
    // capacity of 64 allows two.
    EXPECT_FALSE (stream.convolver.SetKernel (MakeChannel (RandomSignal (65, 1))[0]));
    EXPECT_FALSE (stream.convolver.SetKernelPartition (2, MakeChannel (RandomSignal (frames, 1))[0]));
    EXPECT_EQ (stream.convolver.GetPartitionCount(), 1u);

    // The refused calls left the identity kernel in place.
    const std::vector<float> input = RandomSignal (frames, 2);
    stream.Run (input);
    for (std::size_t i = 0; i < frames; ++i)
        ASSERT_NEAR (stream.output[0][i], input[i], 1e-6f);
}
TEST (PartitionedConvolver, ProcessingAndKernelChangesAllocateNothing)
{
    const std::size_t frames = 48;
    Stream stream (frames, 2 * frames, 6 * frames);
    // Kernels and input are built before counting starts, because MakeChannel and RandomSignal
    // allocate on their own.
    const AudioBuffer longKernel = MakeChannel (RandomSignal (6 * frames, 1));
    const AudioBuffer shortKernel = MakeChannel (RandomSignal (frames + 1, 2));
    AudioBuffer block (1, frames), whole (1, stream.engine.GetFftSize());
    const std::vector<float> input = RandomSignal (frames, 3);
    const std::size_t operations = tessary::test::CountHeapOperations ([&] {
        // Later rounds start from the state the previous one left, so the changes of size are
        // repeated with a history that has moved on.
        for (int round = 0; round < 3; ++round)
        {
            // The stream starts with two partitions and grows here to six, the full capacity,
            // which must come from memory reserved at construction.
            stream.convolver.SetKernel (longKernel[0]);
            stream.Run (input);
            stream.Run (input);
            stream.convolver.SetKernel (shortKernel[0]); // a resize with the front index away from slot 0
            stream.Run (input);
            // Index 1 is valid because the short kernel of 49 samples occupies two partitions of
            // 48.
            stream.convolver.SetKernelPartition (1, block[0]);
            stream.convolver.ResizeInputSpectra (5 * frames);
            stream.Run (input);
        }
        // These calls bring the engine's full-length inverse and its reordering into the count,
        // neither of which the loop calls directly.
        stream.engine.InverseTransform (stream.spectrum[0], &whole[0]);
        stream.engine.ToCanonicalOrder (stream.spectrum[0], &whole[0]);
    });
    EXPECT_EQ (operations, 0u);
}

} // namespace
} // namespace spatial
