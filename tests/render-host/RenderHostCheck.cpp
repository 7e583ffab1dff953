// Makes the 5.1 input of the render host's end-to-end test and judges the binaural file rendered from it.
//   tessary_render_host_check make INPUT.wav    two seconds at 48 kHz, noise in the front-left channel only
//   tessary_render_host_check check OUTPUT.wav  stereo, as long as the input, most of the energy on the left
#include "WavFile.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace
{
constexpr int kRate = 48000;
constexpr std::size_t kFrames = 2 * kRate;
constexpr std::size_t kChannels = 6;

int Make (const std::string& path)
{
    renderhost::WavAudio audio;
    audio.sampleRate = kRate;
    audio.numChannels = kChannels;
    audio.samples.assign (kFrames * kChannels, 0.0f);
    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    for (std::size_t f = 0; f < kFrames; ++f)
        audio.samples[f * kChannels] = noise (random);

    std::string error;
    if (! renderhost::WriteWavFile (path, audio, renderhost::WavSampleFormat::Int16, error))
    {
        std::fprintf (stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}

int Check (const std::string& path)
{
    std::string error;
    const auto audio = renderhost::ReadWavFile (path, error);
    if (! audio)
    {
        std::fprintf (stderr, "%s\n", error.c_str());
        return 1;
    }
    double left = 0.0, right = 0.0;
    bool finite = true;
    for (std::size_t f = 0; f < audio->GetFrameCount(); ++f)
    {
        const double l = audio->samples[2 * f], r = audio->samples[2 * f + 1];
        finite = finite && std::isfinite (l) && std::isfinite (r);
        left += l * l;
        right += r * r;
    }
    std::printf ("channels %zu, frames %zu, rate %d, left energy %.3f, right energy %.3f\n", audio->numChannels,
                 audio->GetFrameCount(), audio->sampleRate, left, right);

    const bool ok = audio->numChannels == 2 && audio->GetFrameCount() == kFrames && audio->sampleRate == kRate
                 && finite && left > 1.0 && left > 2.0 * right;
    return ok ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode == "make")
        return Make (argv[2]);
    if (mode == "check")
        return Check (argv[2]);
    std::fprintf (stderr, "usage: tessary_render_host_check make|check FILE.wav\n");
    return 2;
}
