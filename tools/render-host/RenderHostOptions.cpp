#include "RenderHostOptions.h"

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

namespace renderhost
{
namespace
{
template <typename Number>
bool ParseNumber (const std::string& text, Number& value)
{
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars (text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

bool ParseFloat (const std::string& text, float& value)
{
    return ParseNumber (text, value) && std::isfinite (value);
}

bool ParsePosition (const std::string& text, float (&position)[3])
{
    std::stringstream parts (text);
    std::string part;
    int index = 0;
    while (std::getline (parts, part, ','))
    {
        if (index == 3 || ! ParseFloat (part, position[index]))
            return false;
        ++index;
    }
    return index == 3;
}

const std::map<std::string, InputLayout>& Layouts()
{
    static const std::map<std::string, InputLayout> layouts { { "mono", InputLayout::Mono },
                                                              { "stereo", InputLayout::Stereo },
                                                              { "5.1", InputLayout::FivePointOne },
                                                              { "7.1", InputLayout::SevenPointOne },
                                                              { "ambi1", InputLayout::Ambisonics1 },
                                                              { "ambi2", InputLayout::Ambisonics2 },
                                                              { "ambi3", InputLayout::Ambisonics3 },
                                                              { "objects", InputLayout::SoundObjects } };
    return layouts;
}
} // namespace

std::string GetUsage()
{
    return "usage: tessary-render-host [options] INPUT.wav OUTPUT.wav\n"
           "Renders a WAV file to binaural stereo through libKavrelSpatial.so, from an audio thread of its own.\n"
           "  --layout L          mono, stereo, 5.1, 7.1, ambi1, ambi2, ambi3 or objects (every channel\n"
           "                      a source on a circle); default: from the channel count\n"
           "  --block N           frames per block, 32 to 16384 (default 512)\n"
           "  --rate HZ           renderer and output rate; the input is resampled to it (default: the file's)\n"
           "  --yaw DEG           head yaw, positive to the left (default 0)\n"
           "  --turn DEG_PER_S    head turning speed (default 0: fixed)\n"
           "  --position X,Y,Z    position of a mono source in metres, ahead is -Z (default 0,0,-1)\n"
           "  --room              early reflections and reverb of a medium room\n"
           "  --int16             16-bit host buffers and 16-bit output (default: float)\n"
           "  --session KEY       render with the personal profile of this session, loaded from the web\n"
           "                      service through the profile library (settings as the library reads them)\n"
           "  --language LANG     language of that load (default en)\n"
           "  --hpeq ID           headphone EQ (headset id 0 to 152, 0 off) stored as the session's choice\n"
           "                      before loading, as the desktop application stores it\n"
           "  --preset-eq ID      preset EQ (0 to 3, 0 off), likewise\n"
           "  --compare PATH      also render the input with the built-in filters into PATH and print the\n"
           "                      levels of both renders\n"
           "  --module PATH       the renderer module to load (default: libKavrelSpatial.so)\n"
           "  --quiet             no progress\n"
           "  --help              this text\n";
}

std::optional<RenderHostOptions> ParseOptions (const std::vector<std::string>& arguments, std::string& error,
                                               bool& wantsHelp)
{
    RenderHostOptions options;
    std::vector<std::string> files;
    wantsHelp = false;

    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const auto takeValue = [&] (std::string& value) {
            if (i + 1 >= arguments.size())
            {
                error = argument + " needs a value";
                return false;
            }
            value = arguments[++i];
            return true;
        };
        const auto bad = [&] (const std::string& value, const char* expected) {
            error = "bad value \"" + value + "\" for " + argument + ": expected " + expected;
            return std::nullopt;
        };

        std::string value;
        if (argument == "--help" || argument == "-h")
        {
            wantsHelp = true;
            return std::nullopt;
        }
        if (argument == "--room")
            options.roomEffects = true;
        else if (argument == "--int16")
            options.int16Host = true;
        else if (argument == "--quiet")
            options.quiet = true;
        else if (argument == "--layout")
        {
            if (! takeValue (value))
                return std::nullopt;
            const auto found = Layouts().find (value);
            if (found == Layouts().end())
                return bad (value, "mono, stereo, 5.1, 7.1, ambi1, ambi2, ambi3 or objects");
            options.layout = found->second;
        }
        else if (argument == "--block")
        {
            if (! takeValue (value))
                return std::nullopt;
            if (! ParseNumber (value, options.blockSize) || options.blockSize < 32 || options.blockSize > 16384)
                return bad (value, "a whole number from 32 to 16384");
        }
        else if (argument == "--rate")
        {
            if (! takeValue (value))
                return std::nullopt;
            if (! ParseNumber (value, options.sampleRate) || options.sampleRate < 8000 || options.sampleRate > 384000)
                return bad (value, "a rate from 8000 to 384000 Hz");
        }
        else if (argument == "--yaw")
        {
            if (! takeValue (value))
                return std::nullopt;
            if (! ParseFloat (value, options.headYawDegrees))
                return bad (value, "degrees");
        }
        else if (argument == "--turn")
        {
            if (! takeValue (value))
                return std::nullopt;
            if (! ParseFloat (value, options.headTurnDegreesPerSecond))
                return bad (value, "degrees per second");
        }
        else if (argument == "--position")
        {
            if (! takeValue (value))
                return std::nullopt;
            if (! ParsePosition (value, options.position))
                return bad (value, "three numbers X,Y,Z");
        }
        else if (argument == "--session")
        {
            if (! takeValue (options.sessionKey))
                return std::nullopt;
            if (options.sessionKey.empty())
                return bad (options.sessionKey, "a session key");
        }
        else if (argument == "--language")
        {
            if (! takeValue (options.language))
                return std::nullopt;
            if (options.language.empty())
                return bad (options.language, "a language code such as en");
        }
        else if (argument == "--hpeq" || argument == "--preset-eq")
        {
            if (! takeValue (value))
                return std::nullopt;
            const int last = argument == "--hpeq" ? 152 : 3;
            int id = 0;
            if (! ParseNumber (value, id) || id < 0 || id > last)
                return bad (value, last == 152 ? "a headset id from 0 to 152" : "a preset id from 0 to 3");
            (argument == "--hpeq" ? options.hpeqId : options.presetEqId) = id;
        }
        else if (argument == "--compare")
        {
            if (! takeValue (options.comparePath))
                return std::nullopt;
        }
        else if (argument == "--module")
        {
            if (! takeValue (options.modulePath))
                return std::nullopt;
        }
        else if (argument.size() > 1 && argument[0] == '-')
        {
            error = "unknown option " + argument;
            return std::nullopt;
        }
        else
            files.push_back (argument);
    }

    if (files.size() != 2)
    {
        error = "give one input and one output file";
        return std::nullopt;
    }
    if (options.sessionKey.empty() && (options.hpeqId || options.presetEqId || ! options.comparePath.empty()))
    {
        error = "--hpeq, --preset-eq and --compare need --session";
        return std::nullopt;
    }
    options.inputPath = files[0];
    options.outputPath = files[1];
    return options;
}
} // namespace renderhost
