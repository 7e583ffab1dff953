/*
 * Mixes sources into one output while remembering a set of ramped gains for each source id. An id
 * is hashed to a slot of the index, which holds an entry number; that number also locates the
 * source's run of channelCount gains. Numbers not in use wait in a free list. Adding input marks
 * the entry as used, and Reset releases entries whose mark is missing, so a source must be added
 * in every block to keep its ramps continuous.
 */
#include "renderer/filters/SourceMixer.h"

#include "renderer/buffers/SampleKernels.h"

#include <algorithm>

namespace spatial
{
SourceMixer::SourceMixer (std::size_t channels, std::size_t frames, std::size_t reservedSources)
    : channelCount (channels), output (channels, frames)
{
    const auto capacity = std::max<std::size_t> (reservedSources, 1);
    entries.resize (capacity);
    gains.resize (capacity * channelCount);
    freeEntries.reserve (capacity);
    // Pushed in descending order so that entry 0 is handed out first.
    for (auto e = capacity; e > 0; --e)
        freeEntries.push_back (static_cast<std::uint32_t> (e - 1));
    // Sized from twice the capacity so that free slots remain: the probe loops stop only at a
    // match or an empty slot. Masking with size - 1 needs a power of two.
    index.assign (NextPowerOfTwo (2 * capacity), kNoEntry);
    Reset();
}

std::size_t SourceMixer::Slot (int sourceId) const noexcept
{
    const auto hash = static_cast<std::uint32_t> (sourceId) * 0x9E3779B1u;
    return hash & (index.size() - 1);
}

std::uint32_t SourceMixer::FindOrMakeEntry (int sourceId)
{
    const auto mask = index.size() - 1;
    for (auto slot = Slot (sourceId); index[slot] != kNoEntry; slot = (slot + 1) & mask)
        if (entries[index[slot]].sourceId == sourceId)
            return index[slot];
    return MakeSourceEntry (sourceId);
}

std::uint32_t SourceMixer::MakeSourceEntry (int sourceId)
{
    if (freeEntries.empty())
        Grow();

    const auto e = freeEntries.back();
    freeEntries.pop_back();
    entries[e] = Entry { sourceId, true, true };
    // A recycled entry still holds the previous source's gains; fresh ones make the first Apply
    // jump to its target.
    std::fill_n (gains.begin() + static_cast<std::ptrdiff_t> (e * channelCount), channelCount, RampedGain());

    // Read after the possible Grow, which changes the index size and with it the slots.
    const auto mask = index.size() - 1;
    auto slot = Slot (sourceId);
    while (index[slot] != kNoEntry)
        slot = (slot + 1) & mask;
    index[slot] = e;
    return e;
}

// Doubles the pool. Existing entries keep their numbers, so their gains stay matched, but the
// gains may move in memory, which invalidates spans obtained from GetSourceGains earlier.
void SourceMixer::Grow()
{
    const auto oldCapacity = entries.size();
    const auto capacity = oldCapacity * 2;
    entries.resize (capacity);
    gains.resize (capacity * channelCount);
    freeEntries.reserve (capacity);
    for (auto e = capacity; e > oldCapacity; --e)
        freeEntries.push_back (static_cast<std::uint32_t> (e - 1));
    index.assign (NextPowerOfTwo (2 * capacity), kNoEntry);
    RebuildIndex();
}

// Reinserts every occupied entry. Emptying just the slot of a released source could cut a probe
// chain and hide sources stored further along it.
void SourceMixer::RebuildIndex() noexcept
{
    std::fill (index.begin(), index.end(), kNoEntry);
    const auto mask = index.size() - 1;
    for (std::uint32_t e = 0; e < entries.size(); ++e)
    {
        if (! entries[e].occupied)
            continue;
        auto slot = Slot (entries[e].sourceId);
        while (index[slot] != kNoEntry)
            slot = (slot + 1) & mask;
        index[slot] = e;
    }
}

std::span<RampedGain> SourceMixer::GetSourceGains (int sourceId)
{
    const auto e = FindOrMakeEntry (sourceId);
    entries[e].used = true;
    return { gains.data() + e * channelCount, channelCount };
}

void SourceMixer::AddInput (const AudioBuffer& input, const std::vector<float>& targets)
{
    const auto sourceGains = GetSourceGains (input.GetSourceId());
    for (std::size_t i = 0; i < channelCount; ++i)
    {
        if (input[i].IsEnabled())
            sourceGains[i].Apply (targets[i], input[i], &output[i], true);
        else
            sourceGains[i].Reset (targets[i]);
    }
    empty = false;
}

void SourceMixer::AddMonoInput (const AudioChannel& input, int sourceId, const std::vector<float>& targets)
{
    const auto sourceGains = GetSourceGains (sourceId);
    for (std::size_t i = 0; i < channelCount; ++i)
        sourceGains[i].Apply (targets[i], input, &output[i], true);
    empty = false;
}

void SourceMixer::Reset() noexcept
{
    if (! empty)
    {
        bool erased = false;
        for (std::uint32_t e = 0; e < entries.size(); ++e)
        {
            auto& entry = entries[e];
            if (! entry.occupied)
                continue;
            // A source added in block 1 has its mark cleared by the next reset; if block 2 skips
            // it, the reset after that releases it.
            if (entry.used)
            {
                entry.used = false;
            }
            else
            {
                entry.occupied = false;
                // Cannot allocate: the list was reserved for the full capacity and holds each free
                // entry once.
                freeEntries.push_back (e);
                erased = true;
            }
        }
        if (erased)
            RebuildIndex();
        output.Clear();
    }
    empty = true;
}
} // namespace spatial
