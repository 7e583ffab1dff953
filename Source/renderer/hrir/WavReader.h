// Minimal reader of 16-bit PCM WAV streams, as used for the built-in HRIR assets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <vector>

namespace spatial
{
/**
    Parses the header of a 16-bit PCM WAV stream ("RIFF", "WAVE", a "fmt " chunk, for WAVE_FORMAT_EXTENSIBLE a
    "fact" chunk, then "data") and reads its samples. Any other chunk before "data" makes the stream invalid.
    The decoder does not own the stream, which must outlive it.
*/
class WavDecoder
{
public:
    explicit WavDecoder(std::istream& stream);

    bool IsValid() const { return valid; }
    std::size_t GetChannelCount() const { return channelCount; }
    /** −1 until a header has been parsed. */
    int GetSampleRate() const { return sampleRate; }
    /** Samples over all channels that the data chunk announces. */
    std::size_t GetSampleCount() const { return totalSamples; }

    /** One read of n bytes; 0 when the stream is not in a good state. */
    std::size_t ReadBytes(void* destination, std::size_t n);
    /** Reads min (n, remaining) samples and returns how many arrived. */
    std::size_t ReadSamples(std::size_t n, int16_t* destination);

private:
    bool ParseHeader();
    bool Skip(std::size_t bytes);

    std::istream& stream;
    bool valid = false;
    std::size_t channelCount = 0;
    int sampleRate = -1;
    std::size_t totalSamples = 0;
    std::size_t remainingSamples = 0;
    std::size_t bytesPerSample = 0;
    std::streamoff firstSamplePosition = 0;
};

/** The decoded samples of a WAV stream, interleaved. */
struct WavContent
{
    WavContent(std::size_t channels, int rate, std::vector<int16_t> interleaved)
        : channelCount(channels), sampleRate(rate), samples(std::move(interleaved))
    {
    }

    std::size_t channelCount;
    int sampleRate;
    std::vector<int16_t> samples;
};

/** Decodes a whole 16-bit PCM WAV stream; null for an invalid header, no samples, or fewer samples than
    announced. Never allocates more than the stream can hold. */
std::unique_ptr<WavContent> ReadWav(std::istream& stream);
} // namespace spatial
