/*
 * Counts heap operations while the buffer classes process audio, and expects none. Storage is set
 * up before the counted lambda, so only the processing calls are measured. The lambda runs three
 * rounds on the same objects, which lets the ring buffer, delay line, splitter and joiner carry
 * state from one round to the next. A separate test shows that the counter does notice
 * allocations, without which a count of zero would prove nothing.
 */
#include "AllocationCounter.h"

#include "renderer/buffers/BlockJoiner.h"
#include "renderer/buffers/BlockSplitter.h"
#include "renderer/buffers/Crossfade.h"
#include "renderer/buffers/DelayLine.h"
#include "renderer/buffers/NullLogSink.h"
#include "renderer/buffers/RingBuffer.h"
#include "renderer/buffers/SampleConversion.h"
#include "renderer/buffers/SampleKernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
using spatial::AudioBuffer;
using tessary::test::CountHeapOperations;

TEST (BuffersAllocation, CounterSeesHeapUse)
{
    EXPECT_GT (CountHeapOperations ([] { AudioBuffer buffer (2, 64); }), 0u);
    EXPECT_GT (CountHeapOperations ([] { std::vector<int> v (3); }), 0u);
}

TEST (BuffersAllocation, ProcessingCallsNeverTouchTheHeap)
{
    AudioBuffer a (4, 256), b (4, 256), stereo (2, 256);
    std::vector<float> interleaved (4 * 256, 0.25f);
    std::vector<std::int16_t> interleaved16 (4 * 256, 1000);
    std::vector<float*> pointers (4);
    std::vector<const float*> constPointers (4);
    // The pointers are taken once, from a and from b, and stay valid only while both buffers keep
    // their storage. Replacing that storage inside the loop would leave them dangling.
    a.GetChannelPointers (pointers);
    b.GetChannelPointers (constPointers);
    const std::vector<std::size_t> map { 1, 0, 3, 2 };
    // Each round writes 256 frames and reads 100, so the fill grows by 156 to 468 after three
    // rounds and no write is refused for lack of room.
    spatial::RingBuffer ring (1024, 256, 100);
    spatial::DelayLine delay (300, 256);
    const auto ramps = spatial::MakeCrossfadeRamps (256);
    AudioBuffer splitBuffer (4, 64);
    spatial::BlockSplitter splitter (4, 64, [&] (AudioBuffer*) { return &splitBuffer; });
    spatial::BlockJoiner joiner ([&]() -> const AudioBuffer* { return &a; });

    const auto count = CountHeapOperations ([&] {
        for (int block = 0; block < 3; ++block)
        {
            spatial::AddSamples (256, a[0].begin(), b[0].begin(), a[1].begin());
            spatial::SubtractSamples (256, a[0].begin(), b[0].begin(), a[1].begin());
            // Starting one sample in gives an address with a different alignment from the other
            // calls. The count drops to 255 so that the read ends with the channel.
            spatial::MultiplySamples (255, a[0].begin() + 1, b[0].begin(), a[1].begin());
            spatial::ScaleSamples (256, 0.5f, a[0].begin(), a[1].begin());
            spatial::ScaleAccumulate (256, 0.5f, a[0].begin(), a[1].begin());
            spatial::MultiplyAccumulate (256, a[0].begin(), b[0].begin(), a[1].begin());
            spatial::ComplexMagnitudes (128, a[0].begin(), a[1].begin());
            a[0] = b[0];
            a[0] += b[1];
            a[0] -= b[1];
            a = b; // same shape: the storage is reused
            a.Clear();

            spatial::ImportInterleaved (interleaved.data(), 256, 4, &a);
            spatial::ImportInterleavedRemapped (interleaved16.data(), 256, 4, map, &a);
            spatial::ImportPlanarRemapped (constPointers.data(), 256, 4, map, &a);
            spatial::ImportInterleaved (interleaved16.data(), 256, 2, &stereo);
            a.ExportInterleaved (interleaved16.data(), 256, 4);
            stereo.ExportInterleaved (interleaved16.data(), 256, 2);
            b.ExportPlanar (pointers.data(), 256, 4);

            ring.Write (a[0]);
            ring.ReadBlock (&b[0]);
            delay.Write (a[0]);
            delay.ReadDelayed (300, &b[1]);
            // The output is also the fade-in input, so this covers mixing in place.
            spatial::Crossfade (ramps, stereo, b, &stereo);

            // 100 frames cross one block edge of 64 and leave 36, so both the exchange of buffers
            // and the padding in Flush are measured.
            splitter.AddInterleaved (interleaved.data(), 4, 100);
            splitter.Flush();
            joiner.TakeInterleaved (interleaved.data(), 4, 200);
            spatial::GetNullLogSink() << "No input buffer received" << 12 << 0.5f;
        }
    });
    // The check sits outside the counted lambda, so allocations by the test framework cannot add
    // to the result.
    EXPECT_EQ (count, 0u);
}
} // namespace
