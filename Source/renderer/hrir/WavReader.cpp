/*
 * Reads a 16-bit PCM WAV stream into interleaved samples, strictly forward and without backing up
 * while parsing. Constructing a WavDecoder consumes the header and leaves the stream at the first
 * sample, so sample reads must follow without moving the stream in between. The header checks and
 * ReadSamples both go through ReadBytes, and remainingSamples keeps reads inside the data chunk
 * even when the stream goes on after it. ReadWav wraps the whole sequence and turns a failure at
 * any stage into null.
 */
#include "renderer/hrir/WavReader.h"

#include <array>
#include <cstring>

namespace spatial
{
namespace
{
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t ReadLe16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t ReadLe32(const unsigned char* p)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by
    // 24 would not fit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool HasId(const unsigned char* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// Bytes from the current read position to the end of the stream; the position is left unchanged.
std::size_t BytesLeft(std::istream& stream)
{
    const std::streampos here = stream.tellg();
    // A stream that has already failed reports −1; answering 0 makes ReadWav refuse it.
    if (here < 0)
        return 0;
    stream.seekg(0, std::ios::end);
    const std::streampos end = stream.tellg();
    stream.seekg(here);
    return end > here ? static_cast<std::size_t>(end - here) : 0;
}
} // namespace

WavDecoder::WavDecoder(std::istream& input) : stream(input) { valid = ParseHeader(); }

std::size_t WavDecoder::ReadBytes(void* destination, std::size_t n)
{
    // A read cut short by the end of the stream leaves it not good, so later calls return 0 at
    // once.
    if (!stream.good())
        return 0;
    stream.read(static_cast<char*>(destination), static_cast<std::streamsize>(n));
    return static_cast<std::size_t>(stream.gcount());
}

std::size_t WavDecoder::ReadSamples(std::size_t n, int16_t* destination)
{
    const std::size_t wanted = n < remainingSamples ? n : remainingSamples;
    if (wanted == 0)
        return 0;
    // One read straight into the destination, then each sample from its little-endian bytes.
    auto* bytes = reinterpret_cast<unsigned char*>(destination);
    // An odd last byte is dropped by the division: 7 bytes count as 3 samples.
    const std::size_t got = ReadBytes(bytes, wanted * 2) / 2;
    for (std::size_t i = 0; i < got; ++i)
    {
        // The two bytes are copied out first because destination[i] occupies the same memory.
        const unsigned char pair[2] = {bytes[2 * i], bytes[2 * i + 1]};
        destination[i] = static_cast<int16_t>(ReadLe16(pair));
    }
    remainingSamples -= got;
    return got;
}

bool WavDecoder::Skip(std::size_t bytes)
{
    unsigned char byte = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        if (ReadBytes(&byte, 1) != 1)
            return false;
    return true;
}

bool WavDecoder::ParseHeader()
{
    // 12 bytes of RIFF header, 8 of chunk id and size and the 16 fixed format bytes. The ids are
    // compared only at the end, once the data chunk header has been read too.
    std::array<unsigned char, 36> header{};
    if (ReadBytes(header.data(), header.size()) < header.size())
        return false;
    const uint32_t fmtSize = ReadLe32(&header[16]);
    const uint16_t formatTag = ReadLe16(&header[20]);
    channelCount = ReadLe16(&header[22]);
    sampleRate = static_cast<int32_t>(ReadLe32(&header[24]));
    const uint16_t bitsPerSample = ReadLe16(&header[34]);
    if (fmtSize < 16)
        return false;

    // A longer format chunk carries a two-byte count of what follows, and that count, not fmtSize,
    // decides how far to skip: a 40-byte chunk is 16 + 2 + 22.
    if (fmtSize != 16)
    {
        std::array<unsigned char, 2> extension{};
        if (ReadBytes(extension.data(), 2) != 2)
            return false;
        const auto extensionSize = static_cast<int16_t>(ReadLe16(extension.data()));
        // A negative size has no meaning; skipping it would read the stream backwards.
        if (extensionSize < 0 || !Skip(static_cast<std::size_t>(extensionSize)))
            return false;
    }

    std::array<unsigned char, 8> chunk{};
    if (formatTag == kFormatExtensible)
    {
        if (ReadBytes(chunk.data(), chunk.size()) != chunk.size() || !HasId(chunk.data(), "fact"))
            return false;
        if (!Skip(ReadLe32(&chunk[4])))
            return false;
    }

    if (ReadBytes(chunk.data(), chunk.size()) != chunk.size())
        return false;
    const uint32_t dataSize = ReadLe32(&chunk[4]);

    bytesPerSample = bitsPerSample / 8u;
    if (bytesPerSample != 2)
        return false;
    // Counted over all channels: 4096 data bytes are 2048 samples, or 1024 stereo frames. Odd
    // sizes are refused just below.
    totalSamples = remainingSamples = dataSize / 2;

    if (channelCount == 0 || totalSamples == 0 || dataSize % 2 != 0 ||
        (formatTag != kFormatPcm && formatTag != kFormatExtensible) || !HasId(&header[0], "RIFF") ||
        !HasId(&header[8], "WAVE") || !HasId(&header[12], "fmt ") || !HasId(chunk.data(), "data"))
        return false;

    firstSamplePosition = stream.tellg();
    return firstSamplePosition >= 0;
}

// The size check works in whole samples: 1000 announced samples with 1999 bytes left are refused,
// since 1999 / 2 is 999. Bytes after the data chunk also count as left, so the read itself is
// still checked for falling short.
std::unique_ptr<WavContent> ReadWav(std::istream& stream)
{
    WavDecoder decoder(stream);
    if (!decoder.IsValid() || decoder.GetSampleCount() == 0)
        return nullptr;
    // A data chunk that announces more than the stream holds can never be read in full: refuse it before
    // allocating room for it.
    if (decoder.GetSampleCount() > BytesLeft(stream) / 2)
        return nullptr;
    std::vector<int16_t> samples(decoder.GetSampleCount());
    if (decoder.ReadSamples(samples.size(), samples.data()) < samples.size())
        return nullptr;
    return std::make_unique<WavContent>(decoder.GetChannelCount(), decoder.GetSampleRate(), std::move(samples));
}
} // namespace spatial
