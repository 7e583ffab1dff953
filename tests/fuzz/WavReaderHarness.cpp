// Any bytes as a WAV stream: the header parser and the sample reader.
#include "FuzzSupport.h"

#include "renderer/hrir/WavReader.h"

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string bytes (reinterpret_cast<const char*> (data), size);

    {
        std::istringstream stream (bytes);
        if (const auto content = spatial::ReadWav (stream))
            if (content->samples.empty() || content->channelCount == 0)
                __builtin_trap();
    }

    // The decoder read 64 samples at a time, as a streaming caller would.
    std::istringstream stream (bytes);
    spatial::WavDecoder decoder (stream);
    if (decoder.IsValid())
    {
        std::int16_t samples[64];
        for (std::size_t read = 0; read < decoder.GetSampleCount();)
        {
            const auto got = decoder.ReadSamples (64, samples);
            if (got == 0)
                break;
            read += got;
        }
    }
    return 0;
}
