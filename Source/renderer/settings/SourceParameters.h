// The per-source parameter record, the attenuation kinds, the distance rolloff models and the record map.
#pragma once

#include "renderer/geometry/Orientation.h"
#include "renderer/geometry/Position.h"
#include "renderer/settings/RendererConstants.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace spatial
{
/** Index into SourceParameters::attenuations, naming the path that applies each attenuation. */
enum class AttenuationKind : std::int32_t
{
    Input = 0,       ///< the gain node of a stereo source
    Direct = 1,      ///< the gain node on the direct path of a sound object or an ambisonic source
    Reflections = 2, ///< the gain mixer that feeds the early reflections
    Reverb = 3,      ///< the gain mixer that feeds the reverb
};

/** How a source's distance gain is obtained. A record may hold any value; every value other than Logarithmic
    and Linear behaves as None (the stored distance attenuation is used as it is). */
enum class DistanceRolloffModel : std::int32_t
{
    Logarithmic = 0,
    Linear = 1,
    None = 2,
};

/** One source's parameters, set by the host through tasks; the attenuations are derived once per block.
    Plain value type; copying copies every field. */
struct SourceParameters
{
    Position position;
    /** Orientation of the source: turns an ambisonic source's field, aims a directive source. */
    Orientation rotation;
    float spreadDegrees = 0.0f;
    float gain = 1.0f;
    /** Derived gains indexed by AttenuationKind. */
    float attenuations[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    /** Distance gain used as it is while the rolloff model is None. */
    float distanceAttenuation = 1.0f;
    /** A DistanceRolloffModel value, kept as the integer the host gave. */
    std::int32_t distanceRolloffModel = static_cast<std::int32_t> (DistanceRolloffModel::Logarithmic);
    float minDistance = 0.0f;
    float maxDistance = 500.0f;
    float directivityAlpha = 0.0f;
    float directivitySharpness = 1.0f;
    float listenerDirectivityAlpha = 0.0f;
    float listenerDirectivitySharpness = 1.0f;
    float occlusionIntensity = 0.0f;
    float nearFieldGain = 0.0f;
    float roomEffectsGain = 1.0f;
    /** The source goes through the binaural path; its near-field signal is then delayed to line up with it. */
    bool binaural = true;

    float GetAttenuation (AttenuationKind kind) const noexcept { return attenuations[static_cast<std::size_t> (kind)]; }
};

/** The parameter records of every live source, keyed by source id.

    Changed only on the audio thread, by tasks and the per-block gain update. Add and Remove allocate and free;
    the renderer's audio thread uses the allocation-free pair instead: a record made with MakeEntry on the
    calling thread is linked by Insert, and Extract hands a record back whole so it can be freed elsewhere.
    Room for kMaxSourceCount records is made at construction, so Insert never grows the table below that. */
class SourceParametersMap
{
public:
    using Map = std::unordered_map<int, SourceParameters>;
    /** A record that belongs to no map (or an empty one). */
    using Entry = Map::node_type;

    SourceParametersMap();

    /** Stores a record with the defaults under the id, or resets an existing one to the defaults. */
    SourceParameters& Add (int sourceId);
    /** Erases the record; an unknown id changes nothing. */
    void Remove (int sourceId);

    /** The record, or null after writing "Source <id> not found" to the warning stream. */
    SourceParameters* Find (int sourceId);
    const SourceParameters* Find (int sourceId) const;

    /** Calls function (SourceParameters*) with every record, in the map's own order; allocates nothing. */
    template <typename Function>
    void ForEach (Function&& function)
    {
        for (auto& entry : records)
            function (&entry.second);
    }

    /** A default record for the id, made on the calling thread (allocates). */
    static Entry MakeEntry (int sourceId);
    /** Links a record made by MakeEntry without allocating. When the id already has a record, that record is reset
        to the defaults and the given entry is handed back (to be freed off the audio thread); otherwise the
        result is empty. */
    Entry Insert (Entry entry);
    /** Unlinks the id's record without freeing it (empty for an unknown id). */
    Entry Extract (int sourceId);

    std::size_t GetSize() const noexcept { return records.size(); }

private:
    Map records;
};
} // namespace spatial
