// Reading and writing the WAV files of the render host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace renderhost
{
/** Audio as the render host handles it: interleaved float frames in [-1, 1] and their format. */
struct WavAudio
{
    int sampleRate = 0;
    std::size_t numChannels = 0;
    std::vector<float> samples;

    std::size_t GetFrameCount() const noexcept { return numChannels == 0 ? 0 : samples.size() / numChannels; }
};

/** Decodes a RIFF/WAVE image: PCM of 8, 16, 24 or 32 bits or IEEE float of 32 or 64 bits, plain or
    WAVE_FORMAT_EXTENSIBLE, with any other chunks skipped. A data chunk shorter than announced (a file cut
    off while it was written) gives the frames present. On failure returns nothing and sets `error` to a
    sentence that names the problem. */
std::optional<WavAudio> ParseWav (const std::uint8_t* data, std::size_t size, std::string& error);

/** Reads and decodes a file; the error names the file. */
std::optional<WavAudio> ReadWavFile (const std::string& path, std::string& error);

/** Sample format of a written file. */
enum class WavSampleFormat
{
    Int16,
    Float32,
};

/** Writes the audio as a WAV file (replacing it); false with `error` set when it cannot be written. */
bool WriteWavFile (const std::string& path, const WavAudio& audio, WavSampleFormat format, std::string& error);
} // namespace renderhost
