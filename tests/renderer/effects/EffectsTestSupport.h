// Small fixtures shared by the effects tests.
#pragma once

#include "renderer/effects/ReverbNoise.h"
#include "renderer/geometry/Position.h"

namespace spatial::test
{
/** The fields of the renderer's source record that the gain update reads and writes. */
struct SourceRecord
{
    Position position;
    float gain = 1.0f;
    float attenuations[4] = {0, 0, 0, 0};
    float distanceAttenuation = 1.0f;
    int distanceRolloffModel = 0;
    float minDistance = 0.0f;
    float maxDistance = 500.0f;
    float roomEffectsGain = 1.0f;
};

/** The same RT60 in every band. */
inline Rt60Set UniformRt60(float rt60)
{
    Rt60Set set{};
    set.fill(rt60);
    return set;
}
} // namespace spatial::test
