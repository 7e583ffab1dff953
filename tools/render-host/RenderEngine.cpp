/*
 * Plays a multichannel stream through the spatial renderer and collects binaural stereo. The
 * constructor registers the sources, sets the optional room and posts a first head pose; each
 * RenderBlock call then hands every source its channels before asking for output. RenderStream
 * drives this from two threads, one rendering blocks and one posting poses, linked by an atomic
 * count of finished blocks. Sound objects take one channel each and have a position, while an
 * ambisonic source takes all channels and has none.
 */
#include "RenderEngine.h"

#include "renderer/api/SurroundFormat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace renderhost
{
namespace
{
constexpr int kBinauralHighQuality = 3;
constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0f;

/** One metre from the listener towards (azimuth, elevation), azimuth positive to the left. */
void DirectionToPosition (float azimuthDegrees, float elevationDegrees, float (&position)[3])
{
    const auto azimuth = azimuthDegrees * kDegreesToRadians;
    const auto elevation = elevationDegrees * kDegreesToRadians;
    // The listener looks along negative z, with x to the right and y up: azimuth 0° gives (0, 0,
    // -1) and azimuth 90° gives (-1, 0, 0).
    position[0] = -std::cos (elevation) * std::sin (azimuth);
    position[1] = std::sin (elevation);
    position[2] = -std::cos (elevation) * std::cos (azimuth);
}

int BedFormat (InputLayout layout)
{
    switch (layout)
    {
        case InputLayout::Stereo: return 1;
        case InputLayout::FivePointOne: return 2;
        case InputLayout::SevenPointOne: return 3;
        // Zero marks a layout that is not a speaker bed; Fits and AddSources test for it.
        default: return 0;
    }
}

int AmbisonicOrder (InputLayout layout)
{
    switch (layout)
    {
        case InputLayout::Ambisonics1: return 1;
        case InputLayout::Ambisonics2: return 2;
        case InputLayout::Ambisonics3: return 3;
        default: return 0;
    }
}
} // namespace

RenderEngine::RenderEngine (spatial::SpatialAudioApi& renderer, const Setup& engineSetup)
    : api (renderer), setup (engineSetup)
{
    // Sources come first because SetUpRoom sets a room gain on each one already registered.
    AddSources();
    if (setup.roomEffects)
        SetUpRoom();
    PostHeadPose (0.0);

    if (setup.int16Host)
    {
        int16Input.resize (setup.numChannels * setup.blockSize);
        int16Pointers.resize (setup.numChannels);
        // Channels lie one after another in a single buffer, channel c starting at c * blockSize.
        // The pointers refer into it, so it must not be resized afterwards.
        for (std::size_t c = 0; c < setup.numChannels; ++c)
            int16Pointers[c] = int16Input.data() + c * setup.blockSize;
        int16Output.resize (2 * setup.blockSize);
    }
}

bool RenderEngine::Fits (InputLayout layout, std::size_t channels)
{
    if (layout == InputLayout::SoundObjects)
        return channels >= 1;
    if (layout == InputLayout::Mono)
        return channels == 1;
    if (const auto format = BedFormat (layout); format != 0)
        return spatial::GetSurroundLayout (format).numChannels == channels;
    const auto order = static_cast<std::size_t> (AmbisonicOrder (layout));
    // A full ambisonic set of order N has (N + 1)² channels, so third order needs 16.
    return channels == (order + 1) * (order + 1);
}

InputLayout RenderEngine::LayoutForChannelCount (std::size_t channels)
{
    switch (channels)
    {
        case 1: return InputLayout::Mono;
        case 2: return InputLayout::Stereo;
        case 4: return InputLayout::Ambisonics1;
        case 6: return InputLayout::FivePointOne;
        case 8: return InputLayout::SevenPointOne;
        case 9: return InputLayout::Ambisonics2;
        case 16: return InputLayout::Ambisonics3;
        default: return InputLayout::FromChannelCount;
    }
}

void RenderEngine::AddSoundObject (const float (&position)[3], std::size_t channel)
{
    const auto id = api.AddSoundObjectSource (kBinauralHighQuality);
    // Only records the position; AddSources sends it to the renderer once the list is complete.
    sources.push_back ({ id, channel, 1, { position[0], position[1], position[2] }, true });
}

void RenderEngine::AddSources()
{
    if (setup.layout == InputLayout::Mono)
        AddSoundObject (setup.position, 0);
    else if (setup.layout == InputLayout::SoundObjects)
    {
        for (std::size_t c = 0; c < setup.numChannels; ++c)
        {
            float position[3];
            // Spreads the objects evenly around the horizon, starting in front and going left:
            // four channels land at 0°, 90°, 180° and 270°.
            DirectionToPosition (360.0f * static_cast<float> (c) / static_cast<float> (setup.numChannels), 0.0f,
                                 position);
            AddSoundObject (position, c);
        }
    }
    else if (const auto format = BedFormat (setup.layout); format != 0)
    {
        const auto layout = spatial::GetSurroundLayout (format);
        for (std::size_t c = 0; c < layout.speakers.size(); ++c)
        {
            float position[3];
            DirectionToPosition (layout.speakers[c].azimuthDegrees, layout.speakers[c].elevationDegrees, position);
            AddSoundObject (position, c);
        }
    }
    else
    {
        const auto id = api.AddAmbisonicSource (setup.numChannels);
        // The false flag keeps PostSourcePositions from placing this source.
        sources.push_back ({ id, 0, setup.numChannels, { 0.0f, 0.0f, 0.0f }, false });
    }
    PostSourcePositions (0.0f);
}

void RenderEngine::SetUpRoom()
{
    // A medium room, 8 x 3 x 6 m, with fairly reflective walls and half a second of reverb.
    spatial::ReflectionProperties reflections;
    reflections.roomDimensions[0] = 8.0f;
    reflections.roomDimensions[1] = 3.0f;
    reflections.roomDimensions[2] = 6.0f;
    std::fill (std::begin (reflections.wallCoefficients), std::end (reflections.wallCoefficients), 0.6f);
    reflections.gain = 0.5f;

    spatial::ReverbProperties reverb;
    std::fill (std::begin (reverb.rt60), std::end (reverb.rt60), 0.5f);
    reverb.gain = 0.3f;

    api.EnableRoomEffects (true);
    api.SetReflectionProperties (reflections);
    api.SetReverbProperties (reverb);
    for (const auto& source : sources)
        api.SetSourceRoomEffectsGain (source.id, 1.0f);
}

void RenderEngine::PostHeadPose (double seconds)
{
    // The yaw is computed from the stream time rather than accumulated, so irregular calls cause
    // no drift: 30° at 10° per second is 50° after two seconds.
    const auto yaw = (setup.headYawDegrees + setup.headTurnDegreesPerSecond * static_cast<float> (seconds))
                   * kDegreesToRadians;
    // Turning left is a positive rotation about the up axis.
    api.SetListenerRotation (0.0f, std::sin (0.5f * yaw), 0.0f, std::cos (0.5f * yaw));
}

// Turns every object about the up axis, starting from its stored position each time, so repeated
// calls do not add up. Positive degrees go left: at 90° an object at (0, 0, -1) moves to (-1, 0,
// 0).
void RenderEngine::PostSourcePositions (float degrees)
{
    const auto angle = degrees * kDegreesToRadians;
    const auto c = std::cos (angle);
    const auto s = std::sin (angle);
    for (const auto& source : sources)
        if (source.soundObject)
            api.SetSourcePosition (source.id, c * source.position[0] + s * source.position[2], source.position[1],
                                   -s * source.position[0] + c * source.position[2]);
}

bool RenderEngine::RenderBlock (const float* const* input, float* stereo)
{
    const auto frames = setup.blockSize;
    bool rendered = false;

    if (setup.int16Host)
    {
        // Clamping comes before scaling because a sample beyond full scale would not fit in 16
        // bits: 1.5 becomes 32767, and -1.0 becomes -32767. Dividing the output by the same 32767
        // restores the scale.
        for (std::size_t c = 0; c < setup.numChannels; ++c)
            for (std::size_t f = 0; f < frames; ++f)
                int16Input[c * frames + f] = static_cast<std::int16_t> (
                    std::lround (std::clamp (input[c][f], -1.0f, 1.0f) * 32767.0f));
        // The offset by firstChannel gives each source its own run of channel pointers, so the
        // channels need no copying per source.
        for (const auto& source : sources)
            api.SetSourcePlanarInput (source.id, int16Pointers.data() + source.firstChannel, source.numChannels,
                                      frames);
        rendered = api.RenderInterleavedOutput (2, frames, int16Output.data());
        for (std::size_t i = 0; i < 2 * frames; ++i)
            stereo[i] = rendered ? static_cast<float> (int16Output[i]) / 32767.0f : 0.0f;
        return rendered;
    }

    for (const auto& source : sources)
        api.SetSourcePlanarInput (source.id, input + source.firstChannel, source.numChannels, frames);
    rendered = api.RenderInterleavedOutput (2, frames, stereo);
    // A failed block is written as silence, so the caller's buffer does not keep old samples.
    if (! rendered)
        std::fill (stereo, stereo + 2 * frames, 0.0f);
    return rendered;
}

// Both channels and blockSize must be above zero, as they are divisors here, and blockSize must
// equal the engine's own, which decides how many frames RenderBlock reads and writes.
std::vector<float> RenderStream (RenderEngine& engine, const std::vector<float>& interleaved, std::size_t channels,
                                 std::size_t blockSize, int sampleRate, const std::function<void (double)>& progress)
{
    const auto frames = interleaved.size() / channels;
    // Rounds up so the tail is rendered too: 1000 frames in blocks of 512 make two blocks, the
    // last one padded with 24 zeros.
    const auto blocks = (frames + blockSize - 1) / blockSize;

    // Planar copy, padded to whole blocks, so the audio thread only hands out pointers.
    std::vector<std::vector<float>> planar (channels, std::vector<float> (blocks * blockSize, 0.0f));
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < channels; ++c)
            planar[c][f] = interleaved[f * channels + c];

    std::vector<float> output (blocks * blockSize * 2, 0.0f);
    std::atomic<std::size_t> blocksDone { 0 };

    std::thread audio ([&] {
        std::vector<const float*> pointers (channels);
        for (std::size_t b = 0; b < blocks; ++b)
        {
            for (std::size_t c = 0; c < channels; ++c)
                pointers[c] = planar[c].data() + b * blockSize;
            engine.RenderBlock (pointers.data(), output.data() + b * blockSize * 2);
            // Published after the block is rendered, so the control thread's clock counts finished
            // blocks only. The final store also ends that thread's loop.
            blocksDone.store (b + 1);
            // The callback runs on the audio thread, so a slow one holds up the next block.
            if (progress)
                progress (static_cast<double> (b + 1) / static_cast<double> (blocks));
        }
    });

    // The control thread: like a game's update loop it posts the listener's pose (following the stream position)
    // and every source's position over and over while the audio thread renders.
    std::thread control ([&] {
        while (blocksDone.load() < blocks)
        {
            // Stream time follows the rendered audio, not the wall clock: 10 blocks of 480 frames
            // at 48000 Hz are 0.1 s. How many poses fall within one block therefore depends on the
            // rendering speed.
            const auto seconds = static_cast<double> (blocksDone.load() * blockSize) / sampleRate;
            engine.PostHeadPose (seconds);
            engine.PostSourcePositions (0.0f);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    // Both threads use local variables by reference, so they must end before the function returns.
    audio.join();
    control.join();
    // Drops the padding, leaving two samples for each input frame.
    output.resize (frames * 2);
    return output;
}
} // namespace renderhost
