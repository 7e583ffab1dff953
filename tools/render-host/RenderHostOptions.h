// The render host's command line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace renderhost
{
/** What the input file's channels carry. */
enum class InputLayout
{
    FromChannelCount, ///< 1 mono, 2 stereo, 6 5.1, 8 7.1, 4/9/16 ambisonics of order 1/2/3
    Mono,
    Stereo,
    FivePointOne,
    SevenPointOne,
    Ambisonics1,
    Ambisonics2,
    Ambisonics3,
    SoundObjects, ///< every channel a sound object, spread evenly on a circle one metre around the listener
};

/** Everything the command line can set; the defaults render the file as it is at its own rate. */
struct RenderHostOptions
{
    std::string inputPath;
    std::string outputPath;
    std::string modulePath;          ///< empty: libKavrelSpatial.so from the loader's search path
    InputLayout layout = InputLayout::FromChannelCount;
    std::size_t blockSize = 512;
    int sampleRate = 0;              ///< 0: the input file's rate
    float headYawDegrees = 0.0f;     ///< fixed head yaw, positive to the left
    float headTurnDegreesPerSecond = 0.0f;
    float position[3] = { 0.0f, 0.0f, -1.0f }; ///< of a mono source, in metres (straight ahead is -z)
    bool roomEffects = false;
    bool int16Host = false;          ///< drive the renderer with 16-bit buffers and write 16-bit PCM
    bool quiet = false;
    std::string sessionKey;          ///< non-empty: render with this session's personal profile
    std::string language = "en";     ///< of the profile load
    std::optional<int> hpeqId;       ///< headphone-EQ id (0 to 152) stored as the session's choice before loading
    std::optional<int> presetEqId;   ///< preset-EQ id (0 to 3), likewise
    std::string comparePath;         ///< non-empty: the same input rendered with the built-in filters goes here
};

/** The usage text printed by --help and after a bad option. */
std::string GetUsage();

/** Parses argv[1..]; on failure returns nothing and sets `error` to a sentence naming the bad option or value.
    `wantsHelp` is set for --help (the result is then empty and `error` too). */
std::optional<RenderHostOptions> ParseOptions (const std::vector<std::string>& arguments, std::string& error,
                                               bool& wantsHelp);
} // namespace renderhost
