// tessary-render-host: renders a WAV file to binaural stereo through libKavrelSpatial.so, as a game would.
#include "PersonalProfile.h"
#include "RenderEngine.h"
#include "RenderHostOptions.h"
#include "WavFile.h"

#include "platform/system/DynamicLibrary.h"

#include <soxr.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

namespace
{
using namespace renderhost;

// Files shorter than this render in a moment; longer ones show how far they are.
constexpr double kProgressFromSeconds = 10.0;

int Fail (const std::string& message)
{
    std::cerr << "tessary-render-host: " << message << "\n";
    return 1;
}

bool Resample (WavAudio& audio, int targetRate, std::string& error)
{
    if (audio.sampleRate == targetRate)
        return true;
    const auto ratio = static_cast<double> (targetRate) / audio.sampleRate;
    const auto outFrames = static_cast<std::size_t> (static_cast<double> (audio.GetFrameCount()) * ratio + 0.5);
    std::vector<float> converted (outFrames * audio.numChannels);
    std::size_t done = 0;
    const auto quality = soxr_quality_spec (SOXR_VHQ, 0);
    const auto io = soxr_io_spec (SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    if (const auto failure = soxr_oneshot (audio.sampleRate, targetRate, static_cast<unsigned> (audio.numChannels),
                                           audio.samples.data(), audio.GetFrameCount(), nullptr, converted.data(),
                                           outFrames, &done, &io, &quality, nullptr))
    {
        error = std::string ("resampling failed: ") + failure;
        return false;
    }
    converted.resize (done * audio.numChannels);
    audio.samples = std::move (converted);
    audio.sampleRate = targetRate;
    return true;
}

/** RMS level of one channel of interleaved stereo, in dBFS. */
double LevelDb (const std::vector<float>& stereo, std::size_t channel)
{
    double sum = 0.0;
    for (std::size_t i = channel; i < stereo.size(); i += 2)
        sum += static_cast<double> (stereo[i]) * stereo[i];
    return 10.0 * std::log10 (std::max (sum / static_cast<double> (stereo.size() / 2), 1e-20));
}

void PrintComparison (const std::vector<float>& builtIn, const std::vector<float>& personal)
{
    std::vector<float> difference (personal.size());
    for (std::size_t i = 0; i < personal.size(); ++i)
        difference[i] = personal[i] - builtIn[i];
    std::printf ("built-in: left %.1f dBFS, right %.1f dBFS\n", LevelDb (builtIn, 0), LevelDb (builtIn, 1));
    std::printf ("personal: left %.1f dBFS, right %.1f dBFS\n", LevelDb (personal, 0), LevelDb (personal, 1));
    std::printf ("difference: left %.1f dBFS, right %.1f dBFS\n", LevelDb (difference, 0), LevelDb (difference, 1));
}

bool CheckOutputFolder (const std::string& path, std::string& error)
{
    const auto folder = std::filesystem::path (path).parent_path();
    if (folder.empty() || std::filesystem::is_directory (folder))
        return true;
    error = "cannot write " + path + ": no folder " + folder.string();
    return false;
}

int Run (const RenderHostOptions& options)
{
    std::string error;
    // Found out before the rendering, not after it.
    if (! CheckOutputFolder (options.outputPath, error)
        || (! options.comparePath.empty() && ! CheckOutputFolder (options.comparePath, error)))
        return Fail (error);

    auto input = ReadWavFile (options.inputPath, error);
    if (! input)
        return Fail (error);
    if (input->GetFrameCount() == 0)
        return Fail (options.inputPath + ": the file holds no audio");

    auto layout = options.layout;
    if (layout == InputLayout::FromChannelCount)
        layout = RenderEngine::LayoutForChannelCount (input->numChannels);
    if (layout == InputLayout::FromChannelCount)
        return Fail (options.inputPath + ": no layout has " + std::to_string (input->numChannels)
                     + " channels; choose one with --layout");
    if (! RenderEngine::Fits (layout, input->numChannels))
        return Fail (options.inputPath + ": " + std::to_string (input->numChannels)
                     + " channels do not suit the chosen --layout");

    const auto rate = options.sampleRate != 0 ? options.sampleRate : input->sampleRate;
    if (rate < 8000 || rate > 384000)
        return Fail (options.inputPath + ": the renderer takes rates from 8000 to 384000 Hz; choose one with --rate");
    if (! Resample (*input, rate, error))
        return Fail (error);

    // Loaded for the rest of the process, as a game keeps its audio plugin: unloading the module would take FFTW's
    // process-wide planner memory down with it.
    static auto& module = *new tessary::platform::DynamicLibrary();
    const auto modulePath = options.modulePath.empty() ? std::string (tessary::platform::pluginModuleFileName)
                                                       : options.modulePath;
    if (! module.open (modulePath))
        return Fail ("cannot load " + modulePath + ": " + module.getLastError());
    const auto factory = reinterpret_cast<CreateSpatialAudioApiFunction> (module.getFunction ("CreateSpatialAudioApi"));
    if (factory == nullptr)
        return Fail (modulePath + " has no CreateSpatialAudioApi");

    const std::unique_ptr<spatial::SpatialAudioApi> api (factory (2, options.blockSize, rate));
    if (api == nullptr)
        return Fail ("the renderer could not be created (out of memory)");

    if (! options.sessionKey.empty() && options.comparePath.empty()
        && ! LoadPersonalProfile (module, *api, options, error))
        return Fail (error);

    RenderEngine::Setup setup;
    setup.layout = layout;
    setup.numChannels = input->numChannels;
    setup.blockSize = options.blockSize;
    setup.sampleRate = rate;
    setup.headYawDegrees = options.headYawDegrees;
    setup.headTurnDegreesPerSecond = options.headTurnDegreesPerSecond;
    std::copy (std::begin (options.position), std::end (options.position), setup.position);
    setup.roomEffects = options.roomEffects;
    setup.int16Host = options.int16Host;

    const bool showProgress = ! options.quiet
                           && static_cast<double> (input->GetFrameCount()) / rate >= kProgressFromSeconds;
    int lastPercent = -1;
    const auto progress = [&] (double done) {
        const auto percent = static_cast<int> (done * 100.0);
        if (showProgress && percent != lastPercent)
        {
            lastPercent = percent;
            std::fprintf (stderr, "\rrendering %3d%%", percent);
            if (percent == 100)
                std::fprintf (stderr, "\n");
        }
    };

    const auto render = [&] (const std::string& path, WavAudio& output) {
        // Each render adds its own sources; those of an earlier render stay silent.
        RenderEngine engine (*api, setup);
        output.sampleRate = rate;
        output.numChannels = 2;
        output.samples = RenderStream (engine, input->samples, input->numChannels, options.blockSize, rate, progress);
        lastPercent = -1;
        return WriteWavFile (path, output, options.int16Host ? WavSampleFormat::Int16 : WavSampleFormat::Float32,
                             error);
    };

    // The comparison renders the built-in filters first, while the loaded profile waits for the switch.
    WavAudio builtIn;
    if (! options.comparePath.empty())
    {
        if (! LoadPersonalProfile (module, *api, options, error))
            return Fail (error);
        api->EnablePersonalHrtf (false, 0);
        if (! render (options.comparePath, builtIn))
            return Fail (error);
        api->EnablePersonalHrtf (true, 0);
    }

    WavAudio output;
    if (! render (options.outputPath, output))
        return Fail (error);
    if (! options.comparePath.empty())
        PrintComparison (builtIn.samples, output.samples);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const std::vector<std::string> arguments (argv + 1, argv + argc);
    std::string error;
    bool wantsHelp = false;
    const auto options = ParseOptions (arguments, error, wantsHelp);
    if (wantsHelp)
    {
        std::cout << GetUsage();
        return 0;
    }
    if (! options)
    {
        std::cerr << "tessary-render-host: " << error << "\n" << GetUsage();
        return 2;
    }
    return Run (*options);
}
