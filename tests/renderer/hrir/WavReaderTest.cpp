/*
 * Feeds hand-built WAV bytes to the reader and checks which headers and data lengths it accepts.
 * MakeWav serialises a WavLayout, whose defaults describe a valid 16-bit stereo file, so a test
 * changes a few fields and wraps the bytes in a string stream. ReadWav serves where the whole
 * content or a null result matters, WavDecoder where validity, the rate or reading in pieces does.
 * Header sizes are computed before bytes are cut, which lets a file announce more than it holds.
 */
#include "renderer/hrir/WavReader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace spatial
{
namespace
{
// Builds WAV bytes field by field, so that each case changes one thing of a valid file.
struct WavLayout
{
    std::string riff = "RIFF";
    std::string wave = "WAVE";
    std::string fmt = "fmt ";
    uint32_t fmtSize = 16;
    uint16_t formatTag = 1;
    uint16_t channels = 2;
    int32_t sampleRate = 48000;
    uint16_t bits = 16;
    std::string extension;    // written after the 16 fmt bytes when fmtSize != 16
    std::string chunksBefore; // chunks between "fmt " and "data"
    std::string dataId = "data";
    int64_t dataSize = -1; // -1: the size of the samples
    // Six samples make three stereo frames, and both ends of the 16-bit range are among them to
    // catch sign errors.
    std::vector<int16_t> samples = {1, -2, 300, -32768, 32767, 0};
    std::size_t truncate = 0; // bytes cut from the end
};

// Writes the low byte first, as WAV requires: 300 in two bytes becomes 0x2C, 0x01.
std::string Le(uint64_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// Adds no padding byte, so the body should have an even length, as RIFF chunks are aligned to two
// bytes.
std::string Chunk(const std::string& id, const std::string& body) { return id + Le(body.size(), 4) + body; }

std::string MakeWav(const WavLayout& s)
{
    std::string data;
    for (const int16_t sample : s.samples)
        data += Le(static_cast<uint16_t>(sample), 2);
    // The byte rate and frame size are those of 16-bit samples at 48000 Hz, and do not follow
    // changes to `bits` or `sampleRate`.
    std::string body = s.wave + s.fmt + Le(s.fmtSize, 4) + Le(s.formatTag, 2) + Le(s.channels, 2) +
                       Le(static_cast<uint32_t>(s.sampleRate), 4) + Le(96000u * s.channels, 4) +
                       Le(2u * s.channels, 2) + Le(s.bits, 2);
    if (s.fmtSize != 16)
        body += s.extension;
    // A dataSize of 0 or more replaces only the announced size; the samples themselves are written
    // in full.
    body += s.chunksBefore + s.dataId + Le(static_cast<uint64_t>(s.dataSize < 0 ? data.size() : s.dataSize), 4) + data;
    std::string file = s.riff + Le(body.size(), 4) + body;
    // Cut last, so the RIFF and data sizes still describe the uncut file. `truncate` must not
    // exceed the file's length, since the subtraction is unsigned.
    file.resize(file.size() - s.truncate);
    return file;
}

TEST(WavReader, ReadsACanonicalFile)
{
    WavLayout layout;
    std::istringstream stream(MakeWav(layout));
    const auto content = ReadWav(stream);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->channelCount, 2u);
    EXPECT_EQ(content->sampleRate, 48000);
    EXPECT_EQ(content->samples, layout.samples);
}

TEST(WavReader, HeaderCases)
{
    struct Case
    {
        const char* name;
        WavLayout layout;
        bool valid;
    };
    auto with = [](auto change) {
        WavLayout s;
        change(s);
        return s;
    };
    // An fmt size of 18 is the 16 basic bytes plus a 2-byte extension size, and 22 adds 4
    // extension bytes. 0xFFFE read as a signed 16-bit size is -2. In the case cut short, 40 bytes
    // are announced but only the 8-byte data header follows. A fact chunk is required with tag
    // 0xFFFE and refused with tag 1.
    const Case cases[] = {
        {"canonical", WavLayout{}, true},
        {"18-byte fmt, extension 0", with([](WavLayout& s) { s.fmtSize = 18; s.extension = Le(0, 2); }), true},
        {"extension of 4 bytes", with([](WavLayout& s) { s.fmtSize = 22; s.extension = Le(4, 2) + "abcd"; }), true},
        {"negative extension size", with([](WavLayout& s) { s.fmtSize = 18; s.extension = Le(0xFFFE, 2); }), false},
        {"extension cut short", with([](WavLayout& s) { s.fmtSize = 18; s.extension = Le(40, 2); s.samples.clear(); }), false},
        {"fmt size below 16", with([](WavLayout& s) { s.fmtSize = 14; }), false},
        {"LIST chunk before data", with([](WavLayout& s) { s.chunksBefore = Chunk("LIST", "info"); }), false},
        {"8-bit", with([](WavLayout& s) { s.bits = 8; }), false},
        {"24-bit", with([](WavLayout& s) { s.bits = 24; }), false},
        {"odd data size", with([](WavLayout& s) { s.dataSize = 11; }), false},
        {"no channels", with([](WavLayout& s) { s.channels = 0; }), false},
        {"empty data", with([](WavLayout& s) { s.samples.clear(); }), false},
        {"float format tag", with([](WavLayout& s) { s.formatTag = 3; }), false},
        {"extensible with fact", with([](WavLayout& s) {
             s.formatTag = 0xFFFE; s.fmtSize = 18; s.extension = Le(0, 2); s.chunksBefore = Chunk("fact", "1234"); }), true},
        {"extensible without fact", with([](WavLayout& s) { s.formatTag = 0xFFFE; }), false},
        {"fact on a PCM file", with([](WavLayout& s) { s.chunksBefore = Chunk("fact", "1234"); }), false},
        {"not RIFF", with([](WavLayout& s) { s.riff = "RIFX"; }), false},
        {"not WAVE", with([](WavLayout& s) { s.wave = "AVI "; }), false},
        {"no fmt id", with([](WavLayout& s) { s.fmt = "fmt_"; }), false},
        {"no data id", with([](WavLayout& s) { s.dataId = "dat "; }), false},
    };
    for (const Case& c : cases)
    {
        std::istringstream stream(MakeWav(c.layout));
        WavDecoder decoder(stream);
        EXPECT_EQ(decoder.IsValid(), c.valid) << c.name;
    }
}

TEST(WavReader, ShortHeaderLeavesTheRateUnknown)
{
    // 35 bytes end halfway through the bits field at offset 34. The rate at offsets 24 to 27 is
    // therefore present, yet must not be reported from an incomplete header.
    std::istringstream stream(MakeWav(WavLayout{}).substr(0, 35));
    WavDecoder decoder(stream);
    EXPECT_FALSE(decoder.IsValid());
    EXPECT_EQ(decoder.GetSampleRate(), -1);
    std::istringstream again(MakeWav(WavLayout{}).substr(0, 35));
    EXPECT_EQ(ReadWav(again), nullptr);
}

TEST(WavReader, ReadsSamplesInPieces)
{
    WavLayout layout;
    std::istringstream stream(MakeWav(layout));
    WavDecoder decoder(stream);
    ASSERT_TRUE(decoder.IsValid());
    // Counts single samples, not frames: three stereo frames give 6.
    EXPECT_EQ(decoder.GetSampleCount(), 6u);
    int16_t samples[8] = {};
    EXPECT_EQ(decoder.ReadSamples(0, samples), 0u);
    EXPECT_EQ(decoder.ReadSamples(4, samples), 4u);
    // Only 2 of the 6 samples are left, so the count returned is smaller than the count asked for;
    // the next call returns 0 at the end of the data.
    EXPECT_EQ(decoder.ReadSamples(8, samples + 4), 2u);
    EXPECT_EQ(decoder.ReadSamples(8, samples + 6), 0u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(samples[i], layout.samples[i]);
}

TEST(WavReader, RefusesDataThatIsNotThere)
{
    WavLayout truncated;
    // The header still announces 12 data bytes, but 9 remain.
    truncated.truncate = 3;
    std::istringstream stream(MakeWav(truncated));
    EXPECT_EQ(ReadWav(stream), nullptr);

    // Announces almost 4 GiB: refused from the stream length, without reserving room for it.
    WavLayout huge;
    // The field is 64 bits wide, so this stays positive and is not taken for the -1 default. The
    // size is even, so the odd-size check is not what refuses it.
    huge.dataSize = 0xFFFFFFF0;
    std::istringstream hugeStream(MakeWav(huge));
    EXPECT_EQ(ReadWav(hugeStream), nullptr);
}
} // namespace
} // namespace spatial
