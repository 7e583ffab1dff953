#pragma once

#include "renderer/api/BufferFifo.h"
#include "renderer/api/SurroundFormat.h"
#include "renderer/buffers/AudioBuffer.h"
#include "renderer/buffers/BlockJoiner.h"
#include "renderer/buffers/BlockSplitter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace spatial
{
class SpatialAudioApiImpl;

/** Renders a multichannel bed (one of the ten formats of SurroundFormat.h) to binaural stereo through a
    renderer of its own, with input and output in pieces of any length.

    Input frames are cut into renderer blocks and queued (at most 62 blocks ahead); each output call renders
    as many queued blocks as it consumes and delivers their stereo frames. TriggerProcessing pushes a partly
    filled block through padded with zeros; only its real frames are delivered, and input waits until they
    have been. A block in which the renderer mixed nothing is delivered as silence.

    One thread at a time (the calls share plain counters); SetHeadRotation and SetStereoSpeakerMode only
    queue a change for the renderer and may come from any thread.

    @code
    spatial::SurroundRenderer surround (2, 256, 48000); // 5.1 in, 256-frame blocks, 48 kHz
    const auto taken = surround.AddInterleavedBuffer (bed, 6, frames);
    const auto written = surround.GetInterleavedStereoOutput (stereo, taken);
    @endcode */
class SurroundRenderer
{
public:
    static constexpr std::size_t kFifoBlocks = 64;

    /** A renderer for stereo output of `framesPerBuffer` frames at `sampleRate`, with the sources of
        `surroundFormat`. An unknown format accepts no input (its channel count is 0). */
    SurroundRenderer (int surroundFormat, std::size_t framesPerBuffer, int sampleRate);
    virtual ~SurroundRenderer();

    SurroundRenderer (const SurroundRenderer&) = delete;
    SurroundRenderer& operator= (const SurroundRenderer&) = delete;

    /** Accepts up to `numFrames` frames of the bed; returns the frames taken (0 for a wrong channel count or
        while padded frames are pending). */
    std::size_t AddInterleavedBuffer (const std::int16_t* input, std::size_t numChannels, std::size_t numFrames);
    std::size_t AddInterleavedBuffer (const float* input, std::size_t numChannels, std::size_t numFrames);
    std::size_t AddPlanarBuffer (const std::int16_t* const* input, std::size_t numChannels, std::size_t numFrames);
    std::size_t AddPlanarBuffer (const float* const* input, std::size_t numChannels, std::size_t numFrames);

    /** Renders as needed and writes up to `numFrames` stereo frames; returns the frames written. */
    std::size_t GetInterleavedStereoOutput (std::int16_t* output, std::size_t numFrames);
    std::size_t GetInterleavedStereoOutput (float* output, std::size_t numFrames);
    std::size_t GetPlanarStereoOutput (std::int16_t* const* output, std::size_t numFrames);
    std::size_t GetPlanarStereoOutput (float* const* output, std::size_t numFrames);

    /** Pads the partly filled input block with zeros and queues it; false when there was none. */
    bool TriggerProcessing();
    /** Drops all buffered input and output; the renderer's sources stay. */
    void Clear() noexcept;

    virtual std::size_t GetAvailableInputFrames() const noexcept;
    virtual std::size_t GetAvailableOutputFrames() const noexcept;

    /** Listener head rotation as a quaternion (w first). */
    void SetHeadRotation (float w, float x, float y, float z);
    /** Plain stereo downmix instead of binaural output. */
    void SetStereoSpeakerMode (bool enabled);

    /** Scales every rendered block; 1 at construction. */
    void SetMasterGain (float gain) noexcept { masterGain = gain; }

    /** The splitter's supplier: publishes `filled` (when not null) and returns the next empty block. */
    AudioBuffer* SupplyInputBuffer (AudioBuffer* filled) noexcept;
    /** The joiner's supplier: renders the oldest queued block and returns its stereo result, or null when
        none is queued. */
    const AudioBuffer* ProcessBuffer();

private:
    std::unique_ptr<SpatialAudioApiImpl> renderer;
    std::size_t framesPerBuffer;
    int surroundFormat;
    std::size_t numInputChannels;
    BlockSplitter splitter;
    BufferFifo inputFifo;
    AudioBuffer outputBuffer;
    BlockJoiner joiner;
    std::vector<int> sourceIds;
    std::size_t totalFramesBuffered = 0;
    std::size_t zeroPaddedFrames = 0;
    std::vector<const float*> channelPointers;
    float masterGain = 1.0f;

    void AddSources (const SurroundLayout& layout);
    void FeedSources();
    bool AcceptsInput (std::size_t numChannels, const char* operation) const;
    std::size_t Accepted (std::size_t numFrames);
    std::size_t Delivered (std::size_t taken) noexcept;
    std::size_t DeliverableFrames (std::size_t numFrames) const noexcept;
};
} // namespace spatial
