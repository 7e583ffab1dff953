/*
 * Checks the WAV reader and writer against files built in memory byte by byte, and against files
 * written to a temporary folder. WavImage and Samples16 assemble the bytes, and ParseWav reads
 * them directly from memory. Good images are compared sample by sample, broken ones by the reason
 * given in the error. The last tests go through WriteWavFile and ReadWavFile on disk.
 */
#include "WavFile.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using renderhost::ParseWav;
using renderhost::WavAudio;

/** Builds a RIFF/WAVE image chunk by chunk, so each case can break one thing. */
struct WavImage
{
    // Starts as the 12-byte file header, to which Put and Chunk append. Chunks therefore stand in
    // the order of the calls, which the test of data before format makes use of.
    std::vector<std::uint8_t> bytes = RiffHeader();

    static std::vector<std::uint8_t> RiffHeader()
    {
        // The length is given because the text holds zero bytes; without it the string would end
        // after "RIFF". The size field stays 0 even in images that must be accepted, so the reader
        // cannot depend on it.
        const std::string header ("RIFF\0\0\0\0WAVE", 12);
        return { header.begin(), header.end() };
    }

    // Appends the lowest `size` bytes of the value, least significant first, as RIFF wants them.
    // Put (44100, 4) appends 44 AC 00 00 in hex.
    void Put (std::uint32_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes.push_back (static_cast<std::uint8_t> (value >> (8 * i)));
    }

    // Appends a tag of four characters, the size and the body. The size announced is the body's
    // own unless another is given, UINT32_MAX standing for "not given".
    void Chunk (const char* tag, const std::vector<std::uint8_t>& body, std::uint32_t announced = UINT32_MAX)
    {
        bytes.insert (bytes.end(), tag, tag + 4);
        Put (announced == UINT32_MAX ? static_cast<std::uint32_t> (body.size()) : announced, 4);
        bytes.insert (bytes.end(), body.begin(), body.end());
        // RIFF chunks begin at even offsets, so an odd body gets a zero byte that its size does
        // not count. A body of 3 bytes announces 3 and takes up 4.
        if (body.size() % 2 == 1)
            bytes.push_back (0);
    }

    // Gives only the body of a format chunk; Chunk adds the tag and size.
    static std::vector<std::uint8_t> Format (std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                                             std::uint16_t bits, bool extensible = false)
    {
        WavImage body;
        // Drops the file header that a new WavImage starts with, as only its Put is wanted here.
        body.bytes.clear();
        // In the extensible form this field holds a marker, and the real tag follows further down
        // at the start of the sub-format.
        body.Put (extensible ? 0xFFFE : tag, 2);
        body.Put (channels, 2);
        body.Put (rate, 4);
        // Bytes per second, then bytes per frame: 44100 Hz, 2 channels and 16 bits give 176400 and
        // 4.
        body.Put (rate * channels * bits / 8u, 4);
        body.Put (channels * bits / 8u, 2);
        body.Put (bits, 2);
        if (extensible)
        {
            // The 22 bytes that follow are the valid bits (2), the channel mask (4) and the
            // sub-format (16), whose first two bytes are the tag and whose other 14 are left zero.
            body.Put (22, 2);
            body.Put (bits, 2);
            body.Put (0, 4);
            body.Put (tag, 2);
            for (int i = 0; i < 14; ++i)
                body.bytes.push_back (0);
        }
        return body.bytes;
    }
};

std::vector<std::uint8_t> Samples16 (std::initializer_list<std::int16_t> values)
{
    std::vector<std::uint8_t> out;
    for (const auto v : values)
    {
        // Low byte first, so -32768 becomes 00 80 in hex.
        out.push_back (static_cast<std::uint8_t> (v & 0xFF));
        out.push_back (static_cast<std::uint8_t> ((v >> 8) & 0xFF));
    }
    return out;
}

TEST (WavFile, Decodes16BitPcmAfterSkippingOtherChunks)
{
    WavImage image;
    image.Chunk ("LIST", { 1, 2, 3 }); // odd size: padded
    image.Chunk ("fmt ", WavImage::Format (1, 2, 44100, 16));
    // Full scale is 32768: 16384 gives 0.5 and -32768 gives -1, while 32767 stays just below 1.
    image.Chunk ("data", Samples16 ({ 16384, -32768, 32767, 0 }));

    std::string error;
    const auto audio = ParseWav (image.bytes.data(), image.bytes.size(), error);
    ASSERT_TRUE (audio) << error;
    EXPECT_EQ (audio->sampleRate, 44100);
    EXPECT_EQ (audio->numChannels, 2u);
    ASSERT_EQ (audio->samples.size(), 4u);
    EXPECT_FLOAT_EQ (audio->samples[0], 0.5f);
    EXPECT_FLOAT_EQ (audio->samples[1], -1.0f);
    EXPECT_FLOAT_EQ (audio->samples[2], 32767.0f / 32768.0f);
}

TEST (WavFile, DecodesExtensible24BitAndFloat)
{
    WavImage pcm24;
    pcm24.Chunk ("fmt ", WavImage::Format (1, 1, 48000, 24, true));
    // Read low byte first, the first sample is 0xC00000, or -4194304 with its sign extended, and
    // dividing by 8388608 gives -0.5. The second is the largest positive value, about 0.00000012
    // short of 1 and so within the tolerance.
    pcm24.Chunk ("data", { 0x00, 0x00, 0xC0, 0xFF, 0xFF, 0x7F }); // -0.5, then 0x7FFFFF

    WavImage float32;
    float32.Chunk ("fmt ", WavImage::Format (3, 1, 48000, 32));
    std::vector<std::uint8_t> body (4);
    const float value = 0.25f;
    std::memcpy (body.data(), &value, 4);
    float32.Chunk ("data", body);

    std::string error;
    const auto a = ParseWav (pcm24.bytes.data(), pcm24.bytes.size(), error);
    ASSERT_TRUE (a) << error;
    ASSERT_EQ (a->samples.size(), 2u);
    EXPECT_FLOAT_EQ (a->samples[0], -0.5f);
    EXPECT_NEAR (a->samples[1], 1.0f, 1e-6f);

    const auto b = ParseWav (float32.bytes.data(), float32.bytes.size(), error);
    ASSERT_TRUE (b) << error;
    // Float samples need no scaling, so they must come back exactly equal.
    EXPECT_EQ (b->samples, std::vector<float> { 0.25f });
}

TEST (WavFile, DataCutShortGivesTheWholeFramesPresent)
{
    WavImage image;
    image.Chunk ("fmt ", WavImage::Format (1, 2, 48000, 16));
    image.bytes.insert (image.bytes.end(), { 'd', 'a', 't', 'a', 100, 0, 0, 0 }); // announces 25 frames
    const auto samples = Samples16 ({ 1, 2, 3, 4, 5 });                       // 2.5 frames arrive
    image.bytes.insert (image.bytes.end(), samples.begin(), samples.end());

    std::string error;
    const auto audio = ParseWav (image.bytes.data(), image.bytes.size(), error);
    ASSERT_TRUE (audio) << error;
    // Ten bytes at 4 a frame hold two frames, and the last 2 bytes are dropped instead of making
    // the file an error.
    EXPECT_EQ (audio->GetFrameCount(), 2u);
}

TEST (WavFile, RefusesBrokenFilesWithAReason)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };

    // Wraps a format body into a complete image, so that a case differs from a good file only in
    // its format or its lack of data.
    const auto withFormat = [] (std::vector<std::uint8_t> format, bool withData) {
        WavImage image;
        image.Chunk ("fmt ", format);
        if (withData)
            image.Chunk ("data", Samples16 ({ 0, 0 }));
        return image.bytes;
    };
    WavImage dataFirst;
    dataFirst.Chunk ("data", Samples16 ({ 0 }));
    dataFirst.Chunk ("fmt ", WavImage::Format (1, 1, 48000, 16));
    auto badAlign = WavImage::Format (1, 2, 48000, 16);
    // Byte 12 is the low byte of the block alignment, after fields of 2, 2, 4 and 4 bytes. Two
    // 16-bit channels need 4, so 3 contradicts the rest.
    badAlign[12] = 3;

    // The text case is exactly as long as a file header, so its length cannot be what gives it
    // away. The short format holds a valid tag and channel count and then stops.
    const std::vector<Case> cases {
        { "empty", {}, "not a WAV file" },
        { "text", { 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!' }, "not a WAV file" },
        { "no chunks", WavImage().bytes, "no format chunk" },
        { "no data", withFormat (WavImage::Format (1, 1, 48000, 16), false), "no data chunk" },
        { "data before format", dataFirst.bytes, "before the format chunk" },
        { "ADPCM", withFormat (WavImage::Format (2, 1, 48000, 4), true), "unsupported sample format" },
        { "12-bit PCM", withFormat (WavImage::Format (1, 1, 48000, 12), true), "unsupported sample format" },
        { "no channels", withFormat (WavImage::Format (1, 0, 48000, 16), true), "channel count" },
        { "65 channels", withFormat (WavImage::Format (1, 65, 48000, 16), true), "channel count" },
        { "rate 0", withFormat (WavImage::Format (1, 1, 0, 16), true), "sample rate" },
        { "block alignment", withFormat (badAlign, true), "block alignment" },
        { "short format", withFormat ({ 1, 0, 1, 0 }, true), "too short" },
    };

    for (const auto& c : cases)
    {
        std::string error;
        EXPECT_FALSE (ParseWav (c.bytes.data(), c.bytes.size(), error)) << c.name;
        EXPECT_NE (error.find (c.reason), std::string::npos) << c.name << ": " << error;
    }
}

// Writes and reads back the same samples in both formats, including both ends of the range.
TEST (WavFile, WritesWhatItReads)
{
    tessary::test::TemporaryDirectory folder;
    WavAudio audio;
    audio.sampleRate = 48000;
    audio.numChannels = 2;
    audio.samples = { 0.0f, 0.5f, -0.25f, 1.0f, -1.0f, 0.125f };

    for (const auto format : { renderhost::WavSampleFormat::Float32, renderhost::WavSampleFormat::Int16 })
    {
        const auto path = (folder.path() / "out.wav").string();
        std::string error;
        ASSERT_TRUE (renderhost::WriteWavFile (path, audio, format, error)) << error;
        const auto back = renderhost::ReadWavFile (path, error);
        ASSERT_TRUE (back) << error;
        EXPECT_EQ (back->sampleRate, 48000);
        EXPECT_EQ (back->numChannels, 2u);
        ASSERT_EQ (back->samples.size(), audio.samples.size());
        // Floats must return unchanged. In 16 bits 1.0 cannot be held when full scale is 32768: it
        // comes back as 32767/32768 at best, off by 1/32768, which is just inside the tolerance.
        const float tolerance = format == renderhost::WavSampleFormat::Float32 ? 0.0f : 1.0f / 32767.0f;
        for (std::size_t i = 0; i < audio.samples.size(); ++i)
            EXPECT_NEAR (back->samples[i], audio.samples[i], tolerance) << i;
    }
}

TEST (WavFile, MissingFileIsNamedInTheError)
{
    std::string error;
    EXPECT_FALSE (renderhost::ReadWavFile ("/nonexistent/input.wav", error));
    EXPECT_NE (error.find ("/nonexistent/input.wav"), std::string::npos);
}
} // namespace
