/*
 * Checks the built-in spherical-harmonic head responses from the raw bytes up to what the decoder
 * makes of them. One table of expected properties drives most of the tests: they read the file
 * images field by field, load them with and without a change of rate, and compare the loaded
 * samples with a separate parse of the same file. Further tests look at peak size and position,
 * and at the energy each ear receives from sources to the side and ahead. The last one covers the
 * matrix loader, including a pair of rates it cannot convert.
 */
#include "renderer/hrir/HrirAssets.h"

#include "renderer/ambisonics/ShBinauralDecoder.h"
#include "renderer/ambisonics/ShEncodingTable.h"
#include "renderer/geometry/SphericalDirection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <sstream>

namespace spatial
{
namespace
{
struct Asset
{
    const char* name;
    int order;
    std::size_t channels;
    std::size_t bytes;
};

// The numbers hang together: an order has (order + 1) squared channels, and the size is a 44-byte
// header plus 256 frames of 2 bytes per channel. Order 1 gives 44 + 256 * 2 * 4 = 2092. A set with
// another length or order changes them together.
const Asset kAssets[] = {
    {"WAV/DefaultHead/SH/sh_hrir_order_1.wav", 1, 4, 2092},
    {"WAV/DefaultHead/SH/sh_hrir_order_2.wav", 2, 9, 4652},
    {"WAV/DefaultHead/SH/sh_hrir_order_3.wav", 3, 16, 8236},
};

// Reads from the highest byte down, so the bytes 10 00 00 00 (hex) give 16. The cast to unsigned
// char keeps bytes of 0x80 and above from being extended with sign bits.
uint32_t Le32(const std::string& s, std::size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    return v;
}

uint16_t Le16(const std::string& s, std::size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}

TEST(HrirAssets, FilesHaveTheCanonicalLayout)
{
    for (const Asset& asset : kAssets)
    {
        const auto file = HrirAssetTable::GetFile(asset.name);
        ASSERT_NE(file, nullptr) << asset.name;
        const std::string& f = *file;
        // Stops the test on a wrong size, so the fixed offsets read below lie within the string.
        ASSERT_EQ(f.size(), asset.bytes) << asset.name;
        EXPECT_EQ(f.compare(0, 4, "RIFF"), 0);
        // The RIFF size leaves out its own 8 bytes of tag and length: 2092 - 8 = 2084 for order 1.
        EXPECT_EQ(Le32(f, 4), asset.bytes - 8);
        EXPECT_EQ(f.compare(8, 8, "WAVEfmt "), 0);
        EXPECT_EQ(Le32(f, 16), 16u);
        EXPECT_EQ(Le16(f, 20), 1u);
        EXPECT_EQ(Le16(f, 22), asset.channels);
        EXPECT_EQ(Le32(f, 24), 48000u);
        // Bytes per second: 48000 frames of 2 bytes for each channel.
        EXPECT_EQ(Le32(f, 28), 96000u * asset.channels);
        EXPECT_EQ(Le16(f, 32), 2u * asset.channels);
        EXPECT_EQ(Le16(f, 34), 16u);
        EXPECT_EQ(f.compare(36, 4, "data"), 0);
        EXPECT_EQ(Le32(f, 40), 512u * asset.channels);
    }
    EXPECT_EQ(HrirAssetTable::GetFile("WAV/DefaultHead/SH/sh_hrir_order_4.wav"), nullptr);
}

TEST(HrirAssets, DecodeAt48kHzUnresampled)
{
    RateConverter converter;
    for (const Asset& asset : kAssets)
    {
        const auto hrirs = LoadShHrirsFromAsset(asset.name, 48000, &converter);
        ASSERT_NE(hrirs, nullptr) << asset.name;
        EXPECT_EQ(hrirs->GetChannelCount(), asset.channels);
        EXPECT_EQ(hrirs->GetFrameCount(), 256u);

        // The samples are the file's, scaled by 1/32767 and nothing else.
        std::istringstream stream(*HrirAssetTable::GetFile(asset.name));
        const auto content = ReadWav(stream);
        ASSERT_NE(content, nullptr);
        // The file interleaves its channels while the buffer keeps them apart, so frame i of
        // channel c sits at i * channels + c.
        for (std::size_t i = 0; i < 256; ++i)
            for (std::size_t c = 0; c < asset.channels; ++c)
                ASSERT_FLOAT_EQ((*hrirs)[c][i], content->samples[i * asset.channels + c] / 32767.0f);
    }
}

TEST(HrirAssets, ResampledTo44100Hz)
{
    RateConverter converter;
    for (const Asset& asset : kAssets)
    {
        const auto hrirs = LoadShHrirsFromAsset(asset.name, 44100, &converter);
        ASSERT_NE(hrirs, nullptr);
        EXPECT_EQ(hrirs->GetChannelCount(), asset.channels);
        // 44100 / 48000 reduces to 147 / 160, and 256 * 147 / 160 = 235.2 is rounded up so that
        // the tail is kept.
        EXPECT_EQ(hrirs->GetFrameCount(), 236u);
        EXPECT_EQ(converter.GetUpFactor(), 147u);
        EXPECT_EQ(converter.GetDownFactor(), 160u);
    }
}

TEST(HrirAssets, UnknownNameGivesNoBuffer)
{
    RateConverter converter;
    EXPECT_EQ(LoadShHrirsFromAsset("WAV/DefaultHead/SH/missing.wav", 48000, &converter), nullptr);
}

TEST(HrirAssets, MeasuredDataLooksLikeHrirs)
{
    RateConverter converter;
    float loudestOfAll = 0.0f;
    for (const Asset& asset : kAssets)
    {
        const auto hrirs = LoadShHrirsFromAsset(asset.name, 48000, &converter);
        float loudest = 0.0f;
        for (std::size_t c = 0; c < asset.channels; ++c)
        {
            const float* begin = (*hrirs)[c].begin();
            // Finds the largest magnitude, which may be a negative sample. The end pointer is cast
            // to const because both iterators must have the same type.
            const float* peak = std::max_element(begin, static_cast<const float*>((*hrirs)[c].end()),
                                                [](float a, float b) { return std::abs(a) < std::abs(b); });
            // Undoes the loader's scaling, so the limits below read in the file's 16-bit units.
            const float magnitude = std::abs(*peak) * 32767.0f;
            loudest = std::max(loudest, magnitude);
            EXPECT_GT(magnitude, 500.0f) << asset.name << " channel " << c;
            // Together with the next line this holds the peak between frames 15 and 45, about 0.3
            // to 0.9 ms at 48 kHz. A shifted or time-reversed response would fall outside.
            EXPECT_GE(peak - begin, 15) << asset.name << " channel " << c;
            EXPECT_LE(peak - begin, 45) << asset.name << " channel " << c;
        }
        // One scale serves the three sets: only the loudest of them reaches the top of the range.
        EXPECT_GE(loudest, 950.0f) << asset.name;
        loudestOfAll = std::max(loudestOfAll, loudest);
    }
    EXPECT_NEAR(loudestOfAll, 7400.0f, 0.5f);
}

// Energy at each ear of an impulse from a direction: encoded with the renderer's table and decoded by its
// binaural decoder in the symmetric form (the right ear takes the channels of negative order negated).
std::pair<double, double> EarEnergies(const AudioBuffer& hrirs, int order, const SphericalDirection& direction)
{
    constexpr std::size_t block = 256;
    const ShEncodingTable table(order);
    std::vector<float> gains(hrirs.GetChannelCount());
    table.GetCoefficients(order, direction, 0.0f, gains);
    FftEngine engine(block);
    ShBinauralDecoder decoder(hrirs, block, &engine);
    AudioBuffer field(hrirs.GetChannelCount(), block);
    AudioBuffer ears(2, block);
    double left = 0.0;
    double right = 0.0;
    // Only the first block carries the impulse; the two silent ones after it let the rest of the
    // response ring out into the sums.
    for (int b = 0; b < 3; ++b)
    {
        field.Clear();
        if (b == 0)
            for (std::size_t k = 0; k < gains.size(); ++k)
                field[k][0] = gains[k];
        decoder.Process(field, &ears);
        for (std::size_t i = 0; i < block; ++i)
        {
            left += ears[0][i] * ears[0][i];
            right += ears[1][i] * ears[1][i];
        }
    }
    return {left, right};
}

TEST(HrirAssets, SymmetricDecodePlacesSourcesLeftAndAhead)
{
    RateConverter converter;
    for (const Asset& asset : kAssets)
    {
        const auto hrirs = LoadShHrirsFromAsset(asset.name, 48000, &converter);
        const auto [leftOfLeft, rightOfLeft] = EarEnergies(*hrirs, asset.order, SphericalDirection::FromDegrees(90, 0));
        // More than 5 dB means over 3.2 times the energy in the near ear. Azimuth 90 is the left
        // side, so swapped ears or a flipped azimuth would turn the sign.
        EXPECT_GT(10.0 * std::log10(leftOfLeft / rightOfLeft), 5.0) << asset.name;
        const auto [leftOfRight, rightOfRight] =
            EarEnergies(*hrirs, asset.order, SphericalDirection::FromDegrees(-90, 0));
        EXPECT_GT(10.0 * std::log10(rightOfRight / leftOfRight), 5.0) << asset.name;
        const auto [leftAhead, rightAhead] = EarEnergies(*hrirs, asset.order, SphericalDirection::FromDegrees(0, 0));
        // Straight ahead, the channels of negative order get no gain, since they follow the sine
        // of the azimuth. They are all that sets the two ears apart in the symmetric decode, so
        // the levels must agree almost exactly.
        EXPECT_NEAR(10.0 * std::log10(leftAhead / rightAhead), 0.0, 0.01) << asset.name;
    }
}

TEST(HrirAssets, MatrixLoaderKeepsColumnsAsChannels)
{
    Eigen::MatrixXf matrix(3, 2);
    // The values fill the matrix row by row, so column 0 holds 1, 2, 3 and column 1 holds 10, 20,
    // 30. Loading rows as channels would give three channels of two frames.
    matrix << 1, 10, 2, 20, 3, 30;
    // Equal rates never touch the converter.
    const auto same = ShHrirsFromMatrix(matrix, 48000, 48000, nullptr);
    ASSERT_EQ(same->GetChannelCount(), 2u);
    ASSERT_EQ(same->GetFrameCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ((*same)[0][i], matrix(static_cast<Eigen::Index>(i), 0));
        EXPECT_EQ((*same)[1][i], matrix(static_cast<Eigen::Index>(i), 1));
    }

    RateConverter converter;
    Eigen::MatrixXf longer = Eigen::MatrixXf::Random(256, 4);
    EXPECT_EQ(ShHrirsFromMatrix(longer, 48000, 44100, &converter)->GetFrameCount(), 236u);
    // A pair the converter cannot handle comes back at its own rate.
    const auto unsupported = ShHrirsFromMatrix(longer, 44100, 44101, &converter);
    EXPECT_EQ(unsupported->GetFrameCount(), 256u);
    // The index order turns round: channel 3, frame 100 of the buffer is row 100, column 3 of the
    // matrix.
    EXPECT_EQ((*unsupported)[3][100], longer(100, 3));
}
} // namespace
} // namespace spatial
