/*
 * Moves surround input through a block queue into a private renderer and hands its stereo mix back
 * in pieces of the length the caller asks for. The Add calls write through the splitter, which
 * fills queue slots obtained from SupplyInputBuffer; the Get calls pull through the joiner, which
 * calls ProcessBuffer when it needs another block, so rendering happens inside the output calls.
 * Both sides share totalFramesBuffered, the real frames accepted but not yet delivered, and
 * zeroPaddedFrames, which blocks further input while a padded block is pending.
 */
#include "renderer/api/SurroundRenderer.h"

#include "renderer/api/SpatialAudioApiImpl.h"
#include "renderer/buffers/NullLogSink.h"
#include "renderer/buffers/SampleKernels.h"
#include "renderer/geometry/SphericalDirection.h"

#include <algorithm>
#include <cmath>

namespace spatial
{
namespace
{
/** A point one metre from the listener in the direction of the loudspeaker. */
Position SpeakerPosition (const SpeakerDirection& speaker)
{
    const auto direction = SphericalDirection::FromDegrees (speaker.azimuthDegrees, speaker.elevationDegrees);
    const auto horizontal = std::cos (direction.elevation);
    // The listener looks along negative z with x to the right and y up, so a positive (left)
    // azimuth needs a negative x. A speaker at 30 degrees left and elevation 0 lands at about
    // (-0.5, 0, -0.87); one at 45 left and 45 up at about (-0.5, 0.71, -0.5).
    return { -horizontal * std::sin (direction.azimuth), std::sin (direction.elevation),
             -horizontal * std::cos (direction.azimuth) };
}

constexpr int kBinauralHighQuality = 3;
} // namespace

// Members are built in declaration order, so numInputChannels is ready for the splitter, but
// inputFifo and joiner come after it. The splitter's callback uses inputFifo and must not run
// before that member exists.
SurroundRenderer::SurroundRenderer (int format, std::size_t frames, int sampleRate)
    : renderer (std::make_unique<SpatialAudioApiImpl> (2, frames, sampleRate)),
      framesPerBuffer (frames),
      surroundFormat (format),
      numInputChannels (GetSurroundLayout (format).numChannels),
      splitter (numInputChannels, frames, [this] (AudioBuffer* filled) { return SupplyInputBuffer (filled); }),
      inputFifo (kFifoBlocks, numInputChannels, frames),
      outputBuffer (2, frames),
      joiner ([this] { return ProcessBuffer(); }),
      channelPointers (numInputChannels)
{
    AddSources (GetSurroundLayout (format));
}

// Defined here because the unique_ptr needs the complete SpatialAudioApiImpl to delete it, and the
// header only declares that class.
SurroundRenderer::~SurroundRenderer() = default;

// The order in which ids are appended is a contract with FeedSources: for a bed, sourceIds[i]
// plays channel i; otherwise the ambisonic source is at index 0 and the stereo pair, if there is
// one, at index 1.
void SurroundRenderer::AddSources (const SurroundLayout& layout)
{
    for (const auto& speaker : layout.speakers)
    {
        const auto id = renderer->AddSoundObjectSource (kBinauralHighQuality);
        const auto position = SpeakerPosition (speaker);
        renderer->SetSourcePosition (id, position.x(), position.y(), position.z());
        sourceIds.push_back (id);
    }

    if (layout.ambisonicOrder > 0)
        sourceIds.push_back (renderer->AddAmbisonicSource (static_cast<std::size_t> (
            (layout.ambisonicOrder + 1) * (layout.ambisonicOrder + 1))));

    if (layout.withStereoPair)
        sourceIds.push_back (renderer->AddStereoSource (2));
}

bool SurroundRenderer::AcceptsInput (std::size_t numChannels, const char* operation) const
{
    if (numChannels != numInputChannels)
    {
        GetNullLogSink() << "Invalid number of input channels";
        return false;
    }
    // Input added behind the padding would make the zeros count as real frames. With 100 real and
    // 156 zero frames pending, 50 more would raise the total to 150, and 50 zeros would be
    // delivered in their place.
    if (zeroPaddedFrames > 0)
    {
        GetNullLogSink() << "Zero padded output buffers must be consumed prior to |" << operation << "| calls";
        return false;
    }
    return true;
}

std::size_t SurroundRenderer::Accepted (std::size_t numFrames)
{
    // Counts frames as soon as they are taken, including those still in a partly filled block that
    // cannot be rendered yet.
    totalFramesBuffered += numFrames;
    return numFrames;
}

std::size_t SurroundRenderer::AddInterleavedBuffer (const std::int16_t* input, std::size_t numChannels,
                                                    std::size_t numFrames)
{
    if (! AcceptsInput (numChannels, "AddInterleavedBuffer"))
        return 0;
    // Takes only what fits, so the result can be less than numFrames; the caller must offer the
    // rest again after fetching output.
    const auto n = std::min (numFrames, GetAvailableInputFrames());
    splitter.AddInterleaved (input, numInputChannels, n);
    return Accepted (n);
}

std::size_t SurroundRenderer::AddInterleavedBuffer (const float* input, std::size_t numChannels,
                                                    std::size_t numFrames)
{
    if (! AcceptsInput (numChannels, "AddInterleavedBuffer"))
        return 0;
    const auto n = std::min (numFrames, GetAvailableInputFrames());
    splitter.AddInterleaved (input, numInputChannels, n);
    return Accepted (n);
}

std::size_t SurroundRenderer::AddPlanarBuffer (const std::int16_t* const* input, std::size_t numChannels,
                                               std::size_t numFrames)
{
    if (! AcceptsInput (numChannels, "AddPlanarBuffer"))
        return 0;
    const auto n = std::min (numFrames, GetAvailableInputFrames());
    splitter.AddPlanar (input, numInputChannels, n);
    return Accepted (n);
}

std::size_t SurroundRenderer::AddPlanarBuffer (const float* const* input, std::size_t numChannels,
                                               std::size_t numFrames)
{
    if (! AcceptsInput (numChannels, "AddPlanarBuffer"))
        return 0;
    const auto n = std::min (numFrames, GetAvailableInputFrames());
    splitter.AddPlanar (input, numInputChannels, n);
    return Accepted (n);
}

std::size_t SurroundRenderer::DeliverableFrames (std::size_t numFrames) const noexcept
{
    // The cap at totalFramesBuffered holds whatever an override of the virtual
    // GetAvailableOutputFrames returns, and it keeps the unsigned subtraction in Delivered from
    // wrapping.
    return std::min ({ numFrames, GetAvailableOutputFrames(), totalFramesBuffered });
}

std::size_t SurroundRenderer::Delivered (std::size_t taken) noexcept
{
    totalFramesBuffered -= taken;
    // Everything real has gone out: what is left of a padded block is only its zero tail.
    if (totalFramesBuffered == 0)
    {
        joiner.Clear();
        zeroPaddedFrames = 0;
    }
    return taken;
}

std::size_t SurroundRenderer::GetInterleavedStereoOutput (std::int16_t* output, std::size_t numFrames)
{
    return Delivered (joiner.TakeInterleaved (output, 2, DeliverableFrames (numFrames)));
}

std::size_t SurroundRenderer::GetInterleavedStereoOutput (float* output, std::size_t numFrames)
{
    return Delivered (joiner.TakeInterleaved (output, 2, DeliverableFrames (numFrames)));
}

std::size_t SurroundRenderer::GetPlanarStereoOutput (std::int16_t* const* output, std::size_t numFrames)
{
    return Delivered (joiner.TakePlanar (output, 2, DeliverableFrames (numFrames)));
}

std::size_t SurroundRenderer::GetPlanarStereoOutput (float* const* output, std::size_t numFrames)
{
    return Delivered (joiner.TakePlanar (output, 2, DeliverableFrames (numFrames)));
}

bool SurroundRenderer::TriggerProcessing()
{
    if (zeroPaddedFrames > 0)
    {
        GetNullLogSink() << "Zero padded output buffers must be consumed prior to |TriggerProcessing| calls";
        return false;
    }
    // The padding is not added to totalFramesBuffered. With 256-frame blocks and 100 frames
    // waiting, a whole block is queued but the total stays 100, so output stops before the zeros.
    zeroPaddedFrames = splitter.Flush();
    return zeroPaddedFrames > 0;
}

void SurroundRenderer::Clear() noexcept
{
    inputFifo.Clear();
    splitter.Clear();
    joiner.Clear();
    // Both counters must be reset along with the buffers: a stale total would promise output that
    // is gone, and a stale padding count would keep refusing input.
    totalFramesBuffered = 0;
    zeroPaddedFrames = 0;
}

std::size_t SurroundRenderer::GetAvailableInputFrames() const noexcept
{
    if (zeroPaddedFrames > 0 || inputFifo.IsFull())
        return 0;
    // Two slots are never offered: one is the block being filled, one keeps a full ring distinguishable.
    const auto freeBlocks = static_cast<long long> (kFifoBlocks) - static_cast<long long> (inputFifo.Size()) - 2;
    // With 256-frame blocks, an empty queue and 100 frames in the current block, this gives 62 *
    // 256 + 156 = 16028. With 63 blocks queued the block term is -256, hence the signed arithmetic
    // and the clamp to 0.
    const auto frames = freeBlocks * static_cast<long long> (framesPerBuffer)
                      + static_cast<long long> (framesPerBuffer - splitter.GetBlockPosition());
    return static_cast<std::size_t> (std::max (frames, 0LL));
}

std::size_t SurroundRenderer::GetAvailableOutputFrames() const noexcept
{
    // Frames in a partly filled block are in the total but not in the queue. After 300 frames in
    // 256-frame blocks, 256 are available and 44 wait for more input or TriggerProcessing.
    return std::min (totalFramesBuffered, inputFifo.Size() * framesPerBuffer + joiner.GetFramesLeftInBlock());
}

void SurroundRenderer::SetHeadRotation (float w, float x, float y, float z)
{
    // The quaternion arrives with w first, while the renderer takes it last.
    renderer->SetListenerRotation (x, y, z, w);
}

void SurroundRenderer::SetStereoSpeakerMode (bool enabled)
{
    renderer->SetLoudspeakerMode (enabled);
}

AudioBuffer* SurroundRenderer::SupplyInputBuffer (AudioBuffer* filled) noexcept
{
    if (filled != nullptr)
        inputFifo.ReleaseInput (filled);
    return inputFifo.AcquireInput();
}

void SurroundRenderer::FeedSources()
{
    const auto frames = framesPerBuffer;
    switch (surroundFormat)
    {
        case 1: case 2: case 3: case 10:
            // Each bed channel is its own mono source, so the address of a single pointer serves
            // as a one-channel planar array.
            for (std::size_t i = 0; i < sourceIds.size(); ++i)
                renderer->SetSourcePlanarInput (sourceIds[i], &channelPointers[i], 1, frames);
            break;
        case 4: case 5: case 6:
            renderer->SetSourcePlanarInput (sourceIds[0], channelPointers.data(), numInputChannels, frames);
            break;
        case 7: case 8: case 9:
            renderer->SetSourcePlanarInput (sourceIds[0], channelPointers.data(), numInputChannels - 2, frames);
            // The pair occupies the last two channels. Format 8 has 11: channels 0 to 8 go to the
            // ambisonic source, 9 and 10 to the stereo source.
            renderer->SetSourcePlanarInput (sourceIds[1], channelPointers.data() + numInputChannels - 2, 2, frames);
            break;
        default:
            GetNullLogSink() << "Undefined surround format";
            break;
    }
}

const AudioBuffer* SurroundRenderer::ProcessBuffer()
{
    if (inputFifo.IsEmpty())
    {
        GetNullLogSink() << "Buffer underflow detected";
        return nullptr;
    }

    auto* input = inputFifo.AcquireOutput();
    // These pointers lead into the queued block itself, so they hold only until it is released
    // below and are fetched anew for each block.
    input->GetChannelPointers (channelPointers);
    FeedSources();

    renderer->RenderNextBlock();
    // The mix is copied so that the gain below changes this object's buffer and not the
    // renderer's. The joiner reads the copy through the returned pointer until the next call
    // overwrites it.
    if (const auto* mix = renderer->GetStereoOutput())
        outputBuffer = *mix;
    else
        outputBuffer.Clear();

    if (masterGain != 1.0f)
        for (auto& channel : outputBuffer)
            ScaleSamples (outputBuffer.GetFrameCount(), masterGain, channel.begin(), channel.begin());

    // Released only after rendering, because the queue may then hand the slot out for new input
    // while the sources' pointers still lead into it.
    inputFifo.ReleaseOutput (input);
    return &outputBuffer;
}
} // namespace spatial
