// Drives one renderer the way a game's audio engine does: sources from an input bed, blocks on an audio thread.
#pragma once

#include "RenderHostOptions.h"
#include "renderer/api/SpatialAudioApi.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace renderhost
{
/** The sources of one input layout inside a renderer, fed and rendered block by block.

    Construction adds the sources (a mono sound object, a loudspeaker bed of sound objects, or an ambisonic
    source) and posts the initial scene. RenderBlock belongs to the audio thread; PostHeadPose and
    PostSourcePositions may come from a control thread at the same time, as the renderer allows. */
class RenderEngine
{
public:
    struct Setup
    {
        InputLayout layout = InputLayout::Mono; ///< resolved: never FromChannelCount
        std::size_t numChannels = 1;            ///< input channels; must suit the layout
        std::size_t blockSize = 512;
        int sampleRate = 48000;
        float headYawDegrees = 0.0f;
        float headTurnDegreesPerSecond = 0.0f;
        float position[3] = { 0.0f, 0.0f, -1.0f };
        bool roomEffects = false;
        bool int16Host = false;
    };

    RenderEngine (spatial::SpatialAudioApi& api, const Setup& setup);

    /** True when an input of `channels` channels can be read with `layout` (objects: any count from 1). */
    static bool Fits (InputLayout layout, std::size_t channels);
    /** The layout of a channel count, or FromChannelCount when none fits. */
    static InputLayout LayoutForChannelCount (std::size_t channels);

    /** Audio thread. Feeds one block (one pointer per input channel, blockSize frames each) and renders it
        into `stereo` (blockSize interleaved frames); a block in which nothing was mixed comes out silent.
        Returns the renderer's answer. */
    bool RenderBlock (const float* const* input, float* stereo);

    /** Any thread. The head pose at `seconds` into the stream (fixed yaw plus turning). */
    void PostHeadPose (double seconds);
    /** Any thread. Moves every sound object to its position turned by `degrees` around the listener. */
    void PostSourcePositions (float degrees);

    std::size_t GetSourceCount() const noexcept { return sources.size(); }

private:
    struct Source
    {
        int id;
        std::size_t firstChannel;
        std::size_t numChannels;
        float position[3];
        bool soundObject;
    };

    spatial::SpatialAudioApi& api;
    Setup setup;
    std::vector<Source> sources;
    std::vector<std::int16_t> int16Input;
    std::vector<const std::int16_t*> int16Pointers;
    std::vector<std::int16_t> int16Output;

    void AddSoundObject (const float (&position)[3], std::size_t channel);
    void AddSources();
    void SetUpRoom();
};

/** Renders a whole interleaved input from an audio thread while a control thread posts head and source
    changes; returns interleaved stereo of the same length. `progress` (may be empty) is called from the audio
    thread with the fraction done. */
std::vector<float> RenderStream (RenderEngine& engine, const std::vector<float>& interleaved, std::size_t channels,
                                 std::size_t blockSize, int sampleRate, const std::function<void (double)>& progress);
} // namespace renderhost
