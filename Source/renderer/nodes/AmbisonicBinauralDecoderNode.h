// Decodes the sound field of one ambisonic order to binaural stereo through its active HRIR filter set.
#pragma once

#include "renderer/ambisonics/ShBinauralDecoder.h"
#include "renderer/buffers/AudioBuffer.h"
#include "renderer/convolution/FftEngine.h"
#include "renderer/graph/ProcessingNode.h"
#include "renderer/hrir/RateConverter.h"
#include "renderer/settings/RendererSettings.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <string>

namespace spatial
{
/** The binaural decoder of one ambisonic order. It decodes with its active filter set: the built-in set made from
    the order's embedded HRIR asset, the personal set installed later, or one of three variant slots. In
    loudspeaker mode it writes the plain two-channel downmix instead, and the block in which that mode changes is
    cross-faded from the old decode to the new over its whole length. After its input stops it publishes one more
    block, the decoded silence that carries the filters' tail.

    Runs every block on the audio thread. The filter-set operations may come from another thread: the active set
    is an atomic pointer read once per block; a set may be replaced or destroyed only while it is not active and no
    block that decodes with it is running (the caller's hand-over). When the built-in asset is missing or does
    not hold (order + 1)^2 channels the node has no set at all (IsReady false) and publishes nothing. */
class AmbisonicBinauralDecoderNode final : public ProcessingNode
{
public:
    static constexpr std::size_t kVariantCount = 3;

    AmbisonicBinauralDecoderNode (const RendererSettings& settings, int ambisonicOrder,
                                  const std::string& hrirAssetName, FftEngine* fftEngine,
                                  RateConverter* rateConverter);
    ~AmbisonicBinauralDecoderNode() override;

    /** False when the built-in filter set could not be made from the asset. */
    bool IsReady() const noexcept { return builtInDecoder != nullptr; }

    ShBinauralDecoder* GetActiveDecoder() const noexcept { return activeDecoder.load(); }
    ShBinauralDecoder* GetBuiltInDecoder() const noexcept { return builtInDecoder.get(); }
    ShBinauralDecoder* GetPersonalDecoder() const noexcept { return personalDecoder.get(); }
    /** Variant slot 0, 1 or 2 (null when empty or out of range). */
    ShBinauralDecoder* GetVariantDecoder (std::size_t slot) const noexcept;

    /** Makes the built-in set the active one. A set that was not active already is adopted with its convolution
        history cleared, so it never replays the tail of the last time it played (the caller's hand-over rule
        applies: no block may still be decoding with it). */
    void UseBuiltInDecoder() noexcept;
    /** Makes the personal set active; false, changing nothing, while there is none. */
    bool UsePersonalDecoder() noexcept;
    /** Makes variant slot 0, 1 or 2 active; false, changing nothing, when the slot is empty. */
    bool UseVariantDecoder (std::size_t slot) noexcept;

    /** How often another set became the active one; the output chain after the decoders starts clear when it
        changes. Any thread. */
    std::uint64_t GetAdoptionCount() const noexcept { return adoptionCount.load (std::memory_order_acquire); }

    /** Replaces (and destroys) the personal set; refused (false, the new set is dropped) while the personal set
        is the active one. */
    bool InstallPersonalDecoder (std::unique_ptr<ShBinauralDecoder> decoder);

protected:
    const AudioBuffer* ProcessInputs (const InputList& inputs) override;

private:
    std::atomic<ShBinauralDecoder*> activeDecoder { nullptr };
    std::atomic<std::uint64_t> adoptionCount { 0 };
    std::unique_ptr<ShBinauralDecoder> builtInDecoder;
    std::unique_ptr<ShBinauralDecoder> personalDecoder;
    std::array<std::unique_ptr<ShBinauralDecoder>, kVariantCount> variantDecoders;
    const RendererSettings& settings;
    std::size_t ambisonicChannelCount;
    bool lastLoudspeakerMode;
    std::size_t tailFramesSent;
    AudioBuffer stereoOutput;
    AudioBuffer silenceInput;
    AudioBuffer crossfadeRamps;
    AudioBuffer crossfadedOutput;
    AudioBuffer crossfadeScratch;

    void Adopt (ShBinauralDecoder* decoder) noexcept;

    /** False when binaural decoding was asked for but there is no filter set. */
    static bool Decode (bool loudspeaker, ShBinauralDecoder* decoder, const AudioBuffer& input, AudioBuffer* output);
};
} // namespace spatial
