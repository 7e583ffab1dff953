/*
 * Checks how AudioBuffer lays out its channels in one block of floats and what happens to samples,
 * enabled flags and source id when a buffer is copied, moved, resized or cleared. FillRamp gives
 * samples values that tell channel and frame apart, so a misplaced sample shows up as a wrong
 * number. AudioChannel is tested through the views a buffer hands out, whose arithmetic works
 * directly on the buffer's floats. The last test covers the shared NullLogSink and the stream that
 * can be attached to it.
 */
#include "renderer/buffers/AudioBuffer.h"
#include "renderer/buffers/NullLogSink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <utility>

namespace
{
using spatial::AudioBuffer;
using spatial::AudioChannel;

// Address as an integer, so that alignment and the distance between channels can be checked in
// bytes.
std::uintptr_t AddressOf (const AudioChannel& channel)
{
    return reinterpret_cast<std::uintptr_t> (channel.begin());
}

// Sample i of channel k becomes start + 1000 * k + i: with a start of 0.5, channel 1 frame 5 holds
// 1005.5. Values stay distinct across channels for buffers of up to 1000 frames.
void FillRamp (AudioBuffer& buffer, float start)
{
    for (std::size_t k = 0; k < buffer.GetChannelCount(); ++k)
        for (std::size_t i = 0; i < buffer.GetFrameCount(); ++i)
            buffer[k][i] = start + static_cast<float> (k * 1000 + i);
}

TEST (AudioBuffer, TwoChannelsOfHundredFramesLayout)
{
    AudioBuffer buffer (2, 100);
    EXPECT_EQ (buffer.GetChannelCount(), 2u);
    EXPECT_EQ (buffer.GetFrameCount(), 100u);
    // 100 frames round up to 7 * 16 = 112 floats per channel, which makes 224 for two channels and
    // puts them 112 * 4 = 448 bytes apart.
    EXPECT_EQ (buffer.GetChannelStride(), 112u);
    EXPECT_EQ (buffer.GetStorageSize(), 224u);
    EXPECT_EQ (buffer.GetSourceId(), -1);
    EXPECT_EQ (AddressOf (buffer[1]) - AddressOf (buffer[0]), 448u);
    for (std::size_t i = 0; i < buffer.GetStorageSize(); ++i)
        ASSERT_EQ (buffer.GetData()[i], 0.0f);
    for (const auto& channel : buffer)
    {
        EXPECT_TRUE (channel.IsEnabled());
        EXPECT_EQ (channel.GetFrameCount(), 100u);
        // Sixteen floats are 64 bytes, so with the first channel aligned the rounded stride keeps
        // the following ones aligned too.
        EXPECT_EQ (AddressOf (channel) % 64, 0u);
    }
}

TEST (AudioBuffer, StrideRoundsFramesUpToSixteenFloats)
{
    // Covers both sides of the boundary: 16 frames fit exactly, while 17 need a second group of
    // sixteen.
    const struct { std::size_t frames, stride; } cases[] = { { 0, 0 }, { 1, 16 }, { 16, 16 }, { 17, 32 }, { 32, 32 },
                                                            { 100, 112 } };
    for (const auto& c : cases)
    {
        AudioBuffer buffer (3, c.frames);
        EXPECT_EQ (buffer.GetChannelStride(), c.stride) << c.frames;
        EXPECT_EQ (buffer.GetStorageSize(), 3 * c.stride) << c.frames;
    }
}

TEST (AudioBuffer, ChannelsOfZeroFramesHaveNoFloats)
{
    AudioBuffer buffer (3, 0);
    EXPECT_EQ (buffer.GetChannelCount(), 3u);
    EXPECT_EQ (buffer.GetStorageSize(), 0u);
    // Must cope with channels that have no storage; their begin and End are equal, so loops over
    // them do nothing.
    buffer.Clear();
    EXPECT_EQ (buffer[2].begin(), buffer[2].End());
}

TEST (AudioBuffer, DefaultIsEmpty)
{
    AudioBuffer buffer;
    EXPECT_EQ (buffer.GetChannelCount(), 0u);
    EXPECT_EQ (buffer.GetFrameCount(), 0u);
    EXPECT_EQ (buffer.GetSourceId(), -1);
}

TEST (AudioBuffer, CopyAssignmentCopiesSamplesAndEnablesEveryChannel)
{
    AudioBuffer source (2, 20);
    FillRamp (source, 1.0f);
    source[1].SetEnabled (false);
    source.SetSourceId (7);

    // The target starts with another shape and a disabled channel, so the assignment has to
    // replace its layout and flags as well as its samples.
    AudioBuffer copy (5, 3);
    copy[0].SetEnabled (false);
    copy = source;

    EXPECT_EQ (copy.GetChannelCount(), 2u);
    EXPECT_EQ (copy.GetFrameCount(), 20u);
    EXPECT_EQ (copy.GetSourceId(), 7);
    for (std::size_t k = 0; k < 2; ++k)
    {
        // The source's channel 1 is disabled, yet the copy's is enabled: the flag isn't carried
        // over, while the source id is.
        EXPECT_TRUE (copy[k].IsEnabled());
        // Different addresses show that the copy has floats of its own.
        EXPECT_NE (copy[k].begin(), source[k].begin());
        for (std::size_t i = 0; i < 20; ++i)
            ASSERT_EQ (copy[k][i], source[k][i]);
    }

    copy = copy; // self-assignment keeps everything
    EXPECT_EQ (copy[1][3], source[1][3]);

    const AudioBuffer constructed (source);
    EXPECT_EQ (constructed.GetSourceId(), 7);
    EXPECT_EQ (constructed[1][19], source[1][19]);
    EXPECT_TRUE (constructed[1].IsEnabled());
}

TEST (AudioBuffer, MovingKeepsViewsAndEmptiesTheSource)
{
    AudioBuffer source (2, 40);
    FillRamp (source, 0.5f);
    source.SetSourceId (3);
    // Remembered to prove that a move hands over the storage itself: channel 1 must still start at
    // this address after both moves.
    const float* firstSample = source[1].begin();

    AudioBuffer moved (std::move (source));
    EXPECT_EQ (moved[1].begin(), firstSample);
    EXPECT_EQ (moved[1][5], 1005.5f);
    EXPECT_EQ (moved.GetSourceId(), 3);
    // A moved-from buffer reports itself as empty with id -1, so its counts can still be read.
    EXPECT_EQ (source.GetFrameCount(), 0u);
    EXPECT_EQ (source.GetChannelCount(), 0u);
    EXPECT_EQ (source.GetStorageSize(), 0u);
    EXPECT_EQ (source.GetSourceId(), -1);

    AudioBuffer target (1, 1);
    target = std::move (moved);
    EXPECT_EQ (target[1].begin(), firstSample);
    EXPECT_EQ (moved.GetChannelCount(), 0u);
    EXPECT_EQ (moved.GetSourceId(), -1);
}

TEST (AudioBuffer, AllocateChannelsKeepsFloatsInPlaceAndZeroesNewOnes)
{
    AudioBuffer buffer (2, 16);
    FillRamp (buffer, 1.0f);
    buffer[0].SetEnabled (false);
    buffer.AllocateChannels (3);
    EXPECT_EQ (buffer.GetChannelCount(), 3u);
    // Changing the channel count enables the channels again, even one that existed before.
    EXPECT_TRUE (buffer[0].IsEnabled());
    // 1 + 1000 + 15: the old samples survive at the same channel and frame when the buffer grows.
    EXPECT_EQ (buffer[1][15], 1016.0f);
    for (float sample : buffer[2])
        EXPECT_EQ (sample, 0.0f);

    buffer.AllocateChannels (1);
    EXPECT_EQ (buffer.GetChannelCount(), 1u);
    EXPECT_EQ (buffer[0][3], 4.0f);
}

TEST (AudioBuffer, ClearZeroesAndEnablesButLeavesSpareFloats)
{
    AudioBuffer buffer (2, 10);
    FillRamp (buffer, 1.0f);
    // Ten frames have a stride of 16, so floats 10 to 15 lie between the channels. Clear goes over
    // the real frames and leaves this one at 42.
    buffer.GetData()[12] = 42.0f; // spare float after channel 0
    buffer[1].SetEnabled (false);
    buffer.Clear();
    EXPECT_TRUE (buffer[1].IsEnabled());
    for (const auto& channel : buffer)
        for (float sample : channel)
            ASSERT_EQ (sample, 0.0f);
    EXPECT_EQ (buffer.GetData()[12], 42.0f);
}

TEST (AudioBuffer, GetChannelPointersFillsTheGivenVector)
{
    AudioBuffer buffer (3, 8);
    // Longer than needed on purpose: the call returns the channel count, keeps the vector's size
    // and leaves the entries past the last channel alone.
    std::vector<float*> pointers (5, nullptr);
    EXPECT_EQ (buffer.GetChannelPointers (pointers), 3u);
    EXPECT_EQ (pointers.size(), 5u);
    EXPECT_EQ (pointers[2], buffer[2].begin());
    EXPECT_EQ (pointers[3], nullptr);

    const AudioBuffer& constBuffer = buffer;
    std::vector<const float*> constPointers (3);
    EXPECT_EQ (constBuffer.GetChannelPointers (constPointers), 3u);
    EXPECT_EQ (constPointers[1], buffer[1].begin());
}

TEST (AudioChannel, AssignmentAddAndSubtractWorkOnSamples)
{
    AudioBuffer buffer (3, 6);
    FillRamp (buffer, 1.0f);
    buffer[0].SetEnabled (false);

    // Assigning a channel copies samples into the target's own floats. The target stays disabled,
    // unlike in whole-buffer assignment, which enables the channels.
    buffer[0] = buffer[1];
    EXPECT_FALSE (buffer[0].IsEnabled());
    EXPECT_EQ (buffer[0][4], 1005.0f);
    EXPECT_NE (buffer[0].begin(), buffer[1].begin());

    buffer[0] = buffer[0];
    EXPECT_EQ (buffer[0][4], 1005.0f);

    buffer[1] += buffer[2]; // 1005 + 2005
    EXPECT_EQ (buffer[1][4], 3010.0f);
    // Undoes the addition exactly, since whole numbers this small have no rounding error as
    // floats.
    buffer[1] -= buffer[2];
    EXPECT_EQ (buffer[1][4], 1005.0f);
    buffer[2] -= buffer[1]; // 2005 - 1005
    EXPECT_EQ (buffer[2][4], 1000.0f);
    EXPECT_EQ (buffer[2].At (4), 1000.0f);

    buffer[2].Clear();
    EXPECT_EQ (buffer[2][0], 0.0f);
    // The range covers the 6 frames, not the 16 floats of the stride.
    EXPECT_EQ (buffer[2].End() - buffer[2].begin(), 6);
}

TEST (NullLogSink, SwallowsEverythingAndReturnsItself)
{
    auto& sink = spatial::GetNullLogSink();
    // Each insertion returns the sink, so text, numbers and strings can be chained as with an
    // ordinary stream.
    auto& result = sink << "Queue capacity reached - dropping task" << 42 << 3.5f << std::string (1000, 'x');
    EXPECT_EQ (&result, &sink);
    EXPECT_EQ (&spatial::GetNullLogSink(), &sink);

    std::ostringstream captured;
    // SetCapture returns the stream that was attached before, or null if there was none, which
    // lets a caller restore it.
    EXPECT_EQ (spatial::NullLogSink::SetCapture (&captured), nullptr);
    sink << "No input buffer received " << 12;
    // The capture is shared by all users of the sink, so it has to be detached before `captured`
    // goes out of scope; otherwise the sink would keep a pointer to a destroyed stream.
    EXPECT_EQ (spatial::NullLogSink::SetCapture (nullptr), &captured);
    sink << "discarded";
    EXPECT_EQ (captured.str(), "No input buffer received 12");
}
} // namespace
