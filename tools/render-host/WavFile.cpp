#include "WavFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace renderhost
{
namespace
{
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// Generous for any real bed or ambisonic file; keeps a hostile header from asking for absurd frame sizes.
constexpr std::uint16_t kMaxChannels = 64;

std::uint32_t ReadLe (const std::uint8_t* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

struct Format
{
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

std::optional<Format> ParseFormat (const std::uint8_t* chunk, std::uint32_t size, std::string& error)
{
    if (size < 16)
    {
        error = "the format chunk is too short";
        return std::nullopt;
    }
    Format f;
    f.tag = static_cast<std::uint16_t> (ReadLe (chunk, 2));
    f.channels = static_cast<std::uint16_t> (ReadLe (chunk + 2, 2));
    f.sampleRate = ReadLe (chunk + 4, 4);
    f.blockAlign = static_cast<std::uint16_t> (ReadLe (chunk + 12, 2));
    f.bitsPerSample = static_cast<std::uint16_t> (ReadLe (chunk + 14, 2));

    if (f.tag == kFormatExtensible)
    {
        if (size < 40)
        {
            error = "the extensible format chunk is too short";
            return std::nullopt;
        }
        // The sub-format GUID starts with the plain format tag.
        f.tag = static_cast<std::uint16_t> (ReadLe (chunk + 24, 2));
    }

    const bool pcm = f.tag == kFormatPcm
                  && (f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24 || f.bitsPerSample == 32);
    const bool floating = f.tag == kFormatFloat && (f.bitsPerSample == 32 || f.bitsPerSample == 64);
    if (! pcm && ! floating)
    {
        error = "unsupported sample format (format " + std::to_string (f.tag) + ", " + std::to_string (f.bitsPerSample)
              + " bits); use PCM of 8 to 32 bits or 32/64-bit float";
        return std::nullopt;
    }
    if (f.channels == 0 || f.channels > kMaxChannels)
    {
        error = "unsupported channel count " + std::to_string (f.channels);
        return std::nullopt;
    }
    if (f.sampleRate == 0 || f.sampleRate > 1'000'000)
    {
        error = "unsupported sample rate " + std::to_string (f.sampleRate);
        return std::nullopt;
    }
    if (f.blockAlign != f.channels * (f.bitsPerSample / 8))
    {
        error = "the block alignment does not match the channels and sample size";
        return std::nullopt;
    }
    return f;
}

float DecodeSample (const std::uint8_t* p, const Format& f)
{
    if (f.tag == kFormatFloat)
    {
        if (f.bitsPerSample == 32)
            return std::bit_cast<float> (ReadLe (p, 4));
        const auto bits = static_cast<std::uint64_t> (ReadLe (p, 4)) | (static_cast<std::uint64_t> (ReadLe (p + 4, 4)) << 32);
        return static_cast<float> (std::bit_cast<double> (bits));
    }
    switch (f.bitsPerSample)
    {
        case 8: return (static_cast<float> (p[0]) - 128.0f) / 128.0f;
        case 16: return static_cast<float> (static_cast<std::int16_t> (ReadLe (p, 2))) / 32768.0f;
        case 24: return static_cast<float> (static_cast<std::int32_t> (ReadLe (p, 3) << 8) >> 8) / 8388608.0f;
        default: return static_cast<float> (static_cast<double> (static_cast<std::int32_t> (ReadLe (p, 4))) / 2147483648.0);
    }
}

void PutLe (std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back (static_cast<std::uint8_t> (value >> (8 * i)));
}

void PutTag (std::vector<std::uint8_t>& out, const char* tag)
{
    out.insert (out.end(), tag, tag + 4);
}
} // namespace

std::optional<WavAudio> ParseWav (const std::uint8_t* data, std::size_t size, std::string& error)
{
    if (size < 12 || std::memcmp (data, "RIFF", 4) != 0 || std::memcmp (data + 8, "WAVE", 4) != 0)
    {
        error = "not a WAV file (no RIFF/WAVE header)";
        return std::nullopt;
    }

    std::optional<Format> format;
    std::size_t position = 12;
    while (position + 8 <= size)
    {
        const auto* header = data + position;
        const auto chunkSize = ReadLe (header + 4, 4);
        const auto available = size - position - 8;
        const auto* body = header + 8;

        if (std::memcmp (header, "fmt ", 4) == 0)
        {
            if (chunkSize > available)
            {
                error = "the format chunk is cut off";
                return std::nullopt;
            }
            format = ParseFormat (body, chunkSize, error);
            if (! format)
                return std::nullopt;
        }
        else if (std::memcmp (header, "data", 4) == 0)
        {
            if (! format)
            {
                error = "the data chunk comes before the format chunk";
                return std::nullopt;
            }
            const auto bytes = std::min<std::size_t> (chunkSize, available);
            const auto frames = bytes / format->blockAlign;
            WavAudio audio;
            audio.sampleRate = static_cast<int> (format->sampleRate);
            audio.numChannels = format->channels;
            audio.samples.resize (frames * format->channels);
            const auto sampleBytes = static_cast<std::size_t> (format->bitsPerSample / 8);
            for (std::size_t i = 0; i < audio.samples.size(); ++i)
            {
                const auto value = DecodeSample (body + i * sampleBytes, *format);
                audio.samples[i] = std::isfinite (value) ? value : 0.0f;
            }
            return audio;
        }

        // Chunks are padded to an even size.
        const auto advance = 8 + static_cast<std::size_t> (chunkSize) + (chunkSize & 1u);
        if (advance > size - position)
            break;
        position += advance;
    }

    error = format ? "the file has no data chunk" : "the file has no format chunk";
    return std::nullopt;
}

std::optional<WavAudio> ReadWavFile (const std::string& path, std::string& error)
{
    std::ifstream file (path, std::ios::binary);
    if (! file)
    {
        error = "cannot open " + path;
        return std::nullopt;
    }
    const std::vector<std::uint8_t> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    auto audio = ParseWav (bytes.data(), bytes.size(), error);
    if (! audio)
        error = path + ": " + error;
    return audio;
}

bool WriteWavFile (const std::string& path, const WavAudio& audio, WavSampleFormat format, std::string& error)
{
    const bool asFloat = format == WavSampleFormat::Float32;
    const std::uint32_t bytesPerSample = asFloat ? 4 : 2;
    const auto dataBytes = audio.samples.size() * bytesPerSample;
    if (dataBytes > std::numeric_limits<std::uint32_t>::max() - 64)
    {
        error = path + ": too long for a WAV file";
        return false;
    }

    std::vector<std::uint8_t> out;
    out.reserve (44 + dataBytes);
    PutTag (out, "RIFF");
    PutLe (out, static_cast<std::uint32_t> (36 + dataBytes), 4);
    PutTag (out, "WAVE");
    PutTag (out, "fmt ");
    PutLe (out, 16, 4);
    PutLe (out, asFloat ? kFormatFloat : kFormatPcm, 2);
    PutLe (out, static_cast<std::uint32_t> (audio.numChannels), 2);
    PutLe (out, static_cast<std::uint32_t> (audio.sampleRate), 4);
    PutLe (out, static_cast<std::uint32_t> (audio.sampleRate * audio.numChannels * bytesPerSample), 4);
    PutLe (out, static_cast<std::uint32_t> (audio.numChannels * bytesPerSample), 2);
    PutLe (out, bytesPerSample * 8, 2);
    PutTag (out, "data");
    PutLe (out, static_cast<std::uint32_t> (dataBytes), 4);
    for (const auto sample : audio.samples)
    {
        if (asFloat)
            PutLe (out, std::bit_cast<std::uint32_t> (sample), 4);
        else
        {
            const auto scaled = std::clamp (std::lround (sample * 32767.0f), -32767L, 32767L);
            PutLe (out, static_cast<std::uint32_t> (static_cast<std::int16_t> (scaled)) & 0xFFFFu, 2);
        }
    }

    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file.write (reinterpret_cast<const char*> (out.data()), static_cast<std::streamsize> (out.size()));
    file.close();
    if (! file)
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
} // namespace renderhost
