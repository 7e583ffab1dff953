/*
 * Pins down how samples move between host memory and audio buffers, as 16-bit integers or floats,
 * interleaved or planar. Import to float divides by 32767, while export to 16 bits clamps, scales
 * and truncates; float to float is a plain copy. The scalar conversions are tested first and later
 * serve as the reference for the bulk calls. Many targets are filled with a marker value
 * beforehand, so the tests can tell written samples from those that must stay untouched.
 */
#include "renderer/buffers/SampleConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
using spatial::AudioBuffer;
using int16 = std::int16_t;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST (SampleConversion, Int16ImportsWithTheFullScaleOf32767)
{
    // Dividing by 32767 makes the highest integer exactly 1, at the price that -32768 lands
    // slightly below -1. Importing does not clamp that value.
    const struct { int16 in; float expected; } cases[] = {
        { 32767, 1.0f }, { -32768, -1.0000305f }, { 16384, 0.50001526f }, { 0, 0.0f }, { -1, -3.0518509e-05f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (spatial::Int16SampleToFloat (c.in), c.expected) << c.in;
    EXPECT_EQ (spatial::Int16SampleToFloat (32767), 1.0f);
}

TEST (SampleConversion, FloatExportsClampAndTruncate)
{
    // Input is clamped to -1..1, multiplied by 32767 and cut toward zero. So 0.99999 gives
    // 32766.67 and becomes 32766, where rounding would give 32767, and -0.5 becomes -16383. The
    // lowest result is -32767, so -32768 does not survive an import and export.
    const struct { float in; int16 expected; } cases[] = {
        { 1.0f, 32767 }, { 1.5f, 32767 }, { -1.0f, -32767 }, { -2.0f, -32767 }, { 0.99999f, 32766 },
        { -0.5f, -16383 }, { 0.0f, 0 }, { kNaN, 0 }, { std::numeric_limits<float>::infinity(), 32767 },
        { -std::numeric_limits<float>::infinity(), -32767 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (spatial::FloatSampleToInt16 (c.in), c.expected) << c.in;
}

TEST (SampleConversion, NaNExportsAsSilenceInEveryPath)
{
    for (std::size_t channels : { 1u, 2u, 3u })
    {
        AudioBuffer buffer (channels, 4);
        for (auto& channel : buffer)
            channel[2] = kNaN;

        // The marker 123 proves that the zero is really written for NaN and was not there before.
        // Frame 2 starts at index 2 * channels in the interleaved layout.
        std::vector<int16> interleaved (4 * channels, 123);
        buffer.ExportInterleaved (interleaved.data(), 4, channels);
        for (std::size_t k = 0; k < channels; ++k)
            EXPECT_EQ (interleaved[2 * channels + k], 0) << channels << " channels, interleaved";

        std::vector<std::vector<int16>> planar (channels, std::vector<int16> (4, 123));
        std::vector<int16*> pointers;
        for (auto& row : planar)
            pointers.push_back (row.data());
        buffer.ExportPlanar (pointers.data(), 4, channels);
        for (std::size_t k = 0; k < channels; ++k)
            EXPECT_EQ (planar[k][2], 0) << channels << " channels, planar";
    }

    const float left[1] = { kNaN }, right[1] = { kNaN };
    int16 pair[2] = { 5, 5 };
    spatial::InterleaveStereoInt16 (1, left, right, pair);
    EXPECT_EQ (pair[0], 0);
    EXPECT_EQ (pair[1], 0);
}

TEST (SampleConversion, ImportCopiesAtMostTheBufferFramesAndLeavesTheRest)
{
    const float three[6] = { 1, 2, 3, 4, 5, 6 };
    AudioBuffer buffer (2, 5);
    for (auto& channel : buffer)
        for (auto& sample : channel)
            sample = -9.0f;
    spatial::ImportInterleaved (three, 3, 2, &buffer);
    EXPECT_EQ (buffer[0][2], 5.0f);
    EXPECT_EQ (buffer[1][2], 6.0f);
    EXPECT_EQ (buffer[0][3], -9.0f);
    EXPECT_EQ (buffer[1][4], -9.0f);

    std::vector<float> eight (16);
    for (std::size_t i = 0; i < eight.size(); ++i)
        eight[i] = static_cast<float> (i);
    // The host now has 8 frames and the buffer 5, so copying stops at buffer frame 4, which holds
    // values 8 and 9.
    spatial::ImportInterleaved (eight.data(), 8, 2, &buffer);
    EXPECT_EQ (buffer[0][4], 8.0f);
    EXPECT_EQ (buffer[1][4], 9.0f);
}

TEST (SampleConversion, ChannelMapsSpreadSwapAndDuplicate)
{
    const float mono[3] = { 0.25f, 0.5f, 0.75f };
    AudioBuffer buffer (2, 3);
    // Entry k of the map names the host channel that feeds buffer channel k. Here both buffer
    // channels read host channel 0, which spreads mono to stereo.
    spatial::ImportInterleavedRemapped (mono, 3, 1, { 0, 0 }, &buffer);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (buffer[0][i], mono[i]);
        EXPECT_EQ (buffer[1][i], mono[i]);
    }

    const int16 stereo[4] = { 100, -200, 300, -400 };
    // With the map 1, 0, buffer channel 0 takes the right-hand values, so its frame 1 is -400. The
    // factor in the expectations is 1 / 32767.
    spatial::ImportInterleavedRemapped (stereo, 2, 2, { 1, 0 }, &buffer);
    EXPECT_FLOAT_EQ (buffer[0][1], -400.0f * 3.0518509e-05f);
    EXPECT_FLOAT_EQ (buffer[1][1], 300.0f * 3.0518509e-05f);
    spatial::ImportInterleavedRemapped (stereo, 2, 2, { 0, 0 }, &buffer);
    EXPECT_EQ (buffer[0][0], buffer[1][0]);
    EXPECT_FLOAT_EQ (buffer[1][0], 100.0f * 3.0518509e-05f);

    // More host channels than buffer channels through the map 0, 1.
    const float four[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    // The stride between frames is the host channel count, not the map length: frame 1 starts at
    // index 4, so the values are 5 and 6.
    spatial::ImportInterleavedRemapped (four, 2, 4, { 0, 1 }, &buffer);
    EXPECT_EQ (buffer[0][1], 5.0f);
    EXPECT_EQ (buffer[1][1], 6.0f);

    const float rowA[2] = { 10, 11 }, rowB[2] = { 20, 21 };
    const float* rows[2] = { rowA, rowB };
    spatial::ImportPlanarRemapped (rows, 2, 2, { 1, 1 }, &buffer);
    EXPECT_EQ (buffer[0][1], 21.0f);
    EXPECT_EQ (buffer[1][0], 20.0f);
}

TEST (SampleConversion, ThreeChannelInterleavedAndPlanarRoundTrip)
{
    const int16 input[6] = { 32767, -32768, 0, 16384, -1, 7 };
    AudioBuffer buffer (3, 2);
    spatial::ImportInterleaved (input, 2, 3, &buffer);
    for (std::size_t f = 0; f < 2; ++f)
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ (buffer[k][f], spatial::Int16SampleToFloat (input[f * 3 + k]));

    float planar[3][2];
    float* rows[3] = { planar[0], planar[1], planar[2] };
    buffer.ExportPlanar (rows, 2, 3);
    EXPECT_EQ (planar[1][0], buffer[1][0]);
    EXPECT_EQ (planar[2][1], buffer[2][1]);

    const float* constRows[3] = { planar[0], planar[1], planar[2] };
    AudioBuffer second (3, 2);
    spatial::ImportPlanar (constRows, 2, 3, &second);
    EXPECT_EQ (second[0][0], 1.0f);
    // The value below -1 passes through float export and import unclamped; only the 16-bit export
    // limits the range.
    EXPECT_EQ (second[1][0], -1.0000305f);
}

TEST (SampleConversion, OffsetFormsTouchOnlyTheirWindow)
{
    float interleaved[10];
    for (int i = 0; i < 10; ++i)
        interleaved[i] = static_cast<float> (i);
    AudioBuffer buffer (2, 6);
    spatial::ImportInterleavedAt (interleaved, 5, 2, 1, 3, 2, &buffer); // host frames 1..2 -> buffer 3..4
    EXPECT_EQ (buffer[0][2], 0.0f);
    EXPECT_EQ (buffer[0][3], 2.0f);
    EXPECT_EQ (buffer[1][4], 5.0f);
    EXPECT_EQ (buffer[0][5], 0.0f);

    int16 out[12];
    std::fill (std::begin (out), std::end (out), int16 { 99 });
    buffer[0][3] = 0.5f;
    // Here the buffer offset comes first and the host offset near the end. Host frame 4 is out[8]
    // and out[9], and the 99 on either side shows that nothing else was written.
    buffer.ExportInterleavedAt (3, out, 6, 2, 4, 1); // buffer frame 3 -> host frame 4
    EXPECT_EQ (out[8], 16383);
    EXPECT_EQ (out[9], 32767); // 3.0 clamps to full scale
    EXPECT_EQ (out[7], 99);
    EXPECT_EQ (out[10], 99);

    float left[4] = {}, right[4] = {};
    float* rows[2] = { left, right };
    // Buffer frames 3 and 4 go to host frames 2 and 3. The float path does not clamp, so the 5
    // arrives as it is.
    buffer.ExportPlanarAt (3, rows, 4, 2, 2, 2);
    EXPECT_EQ (left[2], 0.5f);
    EXPECT_EQ (right[3], 5.0f);
    EXPECT_EQ (left[1], 0.0f);

    const float* sourceRows[2] = { left, right };
    AudioBuffer target (2, 4);
    spatial::ImportPlanarAt (sourceRows, 4, 2, 2, 0, 2, &target);
    EXPECT_EQ (target[0][0], 0.5f);
    EXPECT_EQ (target[1][1], 5.0f);
}

TEST (SampleConversion, ImportInterleavedVectorCountsWholeFrames)
{
    std::vector<int16> samples (10);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16> (1000 * (i + 1));

    AudioBuffer small (2, 4);
    // The frame count comes from the vector, 10 samples / 2 channels = 5. The small buffer takes 4
    // of them, while the large one gets all 5 and keeps its marker from frame 5 on.
    spatial::ImportInterleavedVector (samples, 2, &small);
    EXPECT_FLOAT_EQ (small[1][3], spatial::Int16SampleToFloat (8000));

    AudioBuffer large (2, 8);
    for (auto& channel : large)
        for (auto& sample : channel)
            sample = -3.0f;
    spatial::ImportInterleavedVector (samples, 2, &large);
    EXPECT_FLOAT_EQ (large[0][4], spatial::Int16SampleToFloat (9000));
    EXPECT_EQ (large[0][5], -3.0f);

    // An empty vector holds zero frames and must leave the buffer as it was.
    spatial::ImportInterleavedVector (std::vector<int16> {}, 2, &large);
    EXPECT_EQ (large[0][5], -3.0f);
}

TEST (SampleConversion, StereoExportMatchesGenericRules)
{
    AudioBuffer buffer (2, 3);
    // The values cover both clamping directions and truncation. The 16-bit export must agree with
    // the scalar conversion for each sample, while the float export returns even 1.5 and -2
    // unchanged.
    const float values[2][3] = { { 1.5f, -0.5f, 0.99999f }, { -2.0f, 0.25f, -1.0f } };
    for (std::size_t k = 0; k < 2; ++k)
        for (std::size_t i = 0; i < 3; ++i)
            buffer[k][i] = values[k][i];

    int16 pairs[6];
    buffer.ExportInterleaved (pairs, 3, 2);
    float floats[6];
    buffer.ExportInterleaved (floats, 3, 2);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t k = 0; k < 2; ++k)
        {
            EXPECT_EQ (pairs[2 * i + k], spatial::FloatSampleToInt16 (values[k][i]));
            EXPECT_EQ (floats[2 * i + k], values[k][i]);
        }
    EXPECT_EQ (pairs[0], 32767);
    EXPECT_EQ (pairs[4], 32766);
}
} // namespace
