// The render host's WAV parser on arbitrary bytes: it must refuse or decode, never read outside the input.
#include "WavFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    std::string error;
    if (const auto audio = renderhost::ParseWav (data, size, error))
        if (audio->numChannels == 0 || audio->samples.size() % audio->numChannels != 0)
            __builtin_trap();
    return 0;
}
