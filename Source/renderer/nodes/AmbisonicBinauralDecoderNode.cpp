/*
 * Turns blocks of an ambisonic sound field into stereo, through a binaural decoder or, in
 * loudspeaker mode, by a mid/side conversion. The node owns its built-in, personal and variant
 * decoders, while activeDecoder merely points at the one in use; the Use... methods change it
 * through Adopt. ProcessInputs reads that pointer once per block, crossfades when the loudspeaker
 * mode has changed and lets the decoder ring out after the input stops.
 */
#include "renderer/nodes/AmbisonicBinauralDecoderNode.h"

#include "renderer/buffers/Crossfade.h"
#include "renderer/hrir/HrirAssets.h"
#include "renderer/settings/RendererConstants.h"

namespace spatial
{
// tailFramesSent starts at a full buffer, so a node that has never had input sends no tail.
AmbisonicBinauralDecoderNode::AmbisonicBinauralDecoderNode (const RendererSettings& s, int order,
                                                            const std::string& hrirAssetName, FftEngine* fftEngine,
                                                            RateConverter* rateConverter)
    : settings (s), ambisonicChannelCount (ChannelsOfOrder (order)), lastLoudspeakerMode (s.GetLoudspeakerMode()),
      tailFramesSent (s.GetFramesPerBuffer()), stereoOutput (2, s.GetFramesPerBuffer()),
      silenceInput (ambisonicChannelCount, s.GetFramesPerBuffer()),
      crossfadeRamps (MakeCrossfadeRamps (s.GetFramesPerBuffer())), crossfadedOutput (2, s.GetFramesPerBuffer()),
      crossfadeScratch (2, s.GetFramesPerBuffer())
{
    // Without this the node would not be run on blocks without input, and the tail could not be
    // sent.
    SetProcessOnEmptyInput (true);
    // A set of the wrong width would decode garbage, so a bad asset leaves the node without any set.
    const auto hrirs = LoadShHrirsFromAsset (hrirAssetName, s.GetSampleRate(), rateConverter);
    if (hrirs == nullptr || hrirs->GetChannelCount() != ambisonicChannelCount || hrirs->GetFrameCount() == 0)
        return;
    builtInDecoder = std::make_unique<ShBinauralDecoder> (*hrirs, s.GetFramesPerBuffer(), fftEngine);
    activeDecoder.store (builtInDecoder.get());
}

AmbisonicBinauralDecoderNode::~AmbisonicBinauralDecoderNode()
{
    activeDecoder.store (nullptr);
}

ShBinauralDecoder* AmbisonicBinauralDecoderNode::GetVariantDecoder (std::size_t slot) const noexcept
{
    return slot < kVariantCount ? variantDecoders[slot].get() : nullptr;
}

// A decoder coming into use is cleared before it is published, so it does not replay history from
// its last use. Choosing the active one again keeps its state and does not raise adoptionCount.
void AmbisonicBinauralDecoderNode::Adopt (ShBinauralDecoder* decoder) noexcept
{
    const bool another = decoder != activeDecoder.load();
    if (decoder != nullptr && another)
        decoder->ClearState();
    activeDecoder.store (decoder);
    if (another)
        adoptionCount.fetch_add (1, std::memory_order_release);
}

void AmbisonicBinauralDecoderNode::UseBuiltInDecoder() noexcept
{
    Adopt (builtInDecoder.get());
}

bool AmbisonicBinauralDecoderNode::UsePersonalDecoder() noexcept
{
    if (personalDecoder == nullptr)
        return false;
    Adopt (personalDecoder.get());
    return true;
}

bool AmbisonicBinauralDecoderNode::UseVariantDecoder (std::size_t slot) noexcept
{
    ShBinauralDecoder* const variant = GetVariantDecoder (slot);
    if (variant == nullptr)
        return false;
    Adopt (variant);
    return true;
}

// Refused while the personal decoder is active, because the assignment destroys the old one and
// activeDecoder would dangle. Switch to another decoder first; passing null then just removes it.
bool AmbisonicBinauralDecoderNode::InstallPersonalDecoder (std::unique_ptr<ShBinauralDecoder> decoder)
{
    if (personalDecoder != nullptr && activeDecoder.load() == personalDecoder.get())
        return false;
    personalDecoder = std::move (decoder);
    return true;
}

// False means that binaural output was asked for without a decoder, and that the output was not
// written.
bool AmbisonicBinauralDecoderNode::Decode (bool loudspeaker, ShBinauralDecoder* decoder, const AudioBuffer& input,
                                           AudioBuffer* output)
{
    if (loudspeaker)
    {
        MidSideToStereo (input, output);
        return true;
    }
    if (decoder == nullptr)
        return false;
    decoder->Process (input, output);
    return true;
}

const AudioBuffer* AmbisonicBinauralDecoderNode::ProcessInputs (const InputList& inputs)
{
    const bool previousMode = lastLoudspeakerMode;
    lastLoudspeakerMode = settings.GetLoudspeakerMode();
    // Read once: a crossfade block decodes twice and both decodes must use the same set.
    ShBinauralDecoder* const decoder = activeDecoder.load();
    const std::size_t frames = settings.GetFramesPerBuffer();

    const AudioBuffer* input = inputs.GetSingleInput();
    if (input == nullptr)
    {
        // One silent block flushes the decoder: with 256 frames the first empty block raises the
        // count from 0 to 256 and the next returns null. After a loudspeaker block there is no
        // decoder tail to send.
        if (tailFramesSent >= frames || previousMode)
            return nullptr;
        tailFramesSent += frames;
        return Decode (false, decoder, silenceInput, &stereoOutput) ? &stereoOutput : nullptr;
    }

    tailFramesSent = 0;
    if (! Decode (lastLoudspeakerMode, decoder, *input, &stereoOutput))
        return nullptr;
    if (lastLoudspeakerMode == previousMode)
        return &stereoOutput;

    // stereoOutput holds the new mode and crossfadeScratch the old one. The modes differ here, so
    // just one of the two decodes runs the decoder and its state advances by a single block. If
    // the old mode has no decoder, the new output goes out without a fade.
    if (! Decode (previousMode, decoder, *input, &crossfadeScratch))
        return &stereoOutput;
    Crossfade (crossfadeRamps, stereoOutput, crossfadeScratch, &crossfadedOutput);
    return &crossfadedOutput;
}
} // namespace spatial
