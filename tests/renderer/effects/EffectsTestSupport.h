// Small fixtures shared by the effects tests.
#pragma once

#include "renderer/effects/ReverbNoise.h"
#include "renderer/geometry/Position.h"
#include "renderer/settings/SourceParameters.h"

namespace spatial::test
{
/** The renderer's source record, which the gain update reads and writes. */
using SourceRecord = SourceParameters;

/** The same RT60 in every band. */
inline Rt60Set UniformRt60(float rt60)
{
    Rt60Set set{};
    set.fill(rt60);
    return set;
}
} // namespace spatial::test
