#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/filters/RampedGain.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace spatial
{
/** Sums many sources into one multichannel output, with a ramped gain per source and output channel,
    keyed by the source id of each input.

    Per block: Reset, then AddInput / AddMonoInput per source, then GetOutput (null while nothing was
    added, meaning silence). A source that skips a block loses its gains at the next reset and starts
    again without a ramp. Entries for `reservedSources` sources are made at construction, so mixing
    allocates nothing while no more sources than that are known at once (a source stays known until the
    reset after a block it skipped). Audio thread. */
class SourceMixer
{
public:
    static constexpr std::size_t kDefaultReservedSources = 256;

    SourceMixer (std::size_t channels, std::size_t frames, std::size_t reservedSources = kDefaultReservedSources);

    /** For each output channel i: ramps this source's gain i towards gains[i] and adds input channel i into
        output channel i, or, when input channel i is disabled, only sets gain i to gains[i]. The input has at
        least as many channels as the mixer; gains one entry per output channel. */
    void AddInput (const AudioBuffer& input, const std::vector<float>& gains);
    /** The same with one channel added into every output channel i with gains[i]. */
    void AddMonoInput (const AudioChannel& input, int sourceId, const std::vector<float>& gains);

    /** The mix, or null while nothing was added since the last reset. */
    const AudioBuffer* GetOutput() const noexcept { return empty ? nullptr : &output; }

    /** Starts a block: when something was added since the previous reset, forgets the sources not added
        since then, clears the used marks and the output. Does nothing else when nothing was added. */
    void Reset() noexcept;

    /** The source's gains (one per output channel), made fresh when the source is unknown; marks the source
        used in this block. */
    std::span<RampedGain> GetSourceGains (int sourceId);

    std::size_t GetChannelCount() const noexcept { return channelCount; }

private:
    struct Entry
    {
        int sourceId = 0;
        bool occupied = false;
        bool used = false;
    };

    static constexpr std::uint32_t kNoEntry = UINT32_MAX;

    std::size_t channelCount;
    AudioBuffer output;
    bool empty = true;

    // Open-addressing index over a fixed pool of entries; each entry owns channelCount gains in `gains`.
    std::vector<Entry> entries;
    std::vector<RampedGain> gains;
    std::vector<std::uint32_t> freeEntries;
    std::vector<std::uint32_t> index;

    std::uint32_t FindOrMakeEntry (int sourceId);
    std::uint32_t MakeSourceEntry (int sourceId);
    void Grow();
    void RebuildIndex() noexcept;
    std::size_t Slot (int sourceId) const noexcept;
};
} // namespace spatial
