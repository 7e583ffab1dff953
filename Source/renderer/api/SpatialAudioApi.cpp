/*
 * Defines the base's constructor and destructor where the stage types are complete, as
 * unique_ptr's deletion requires.
 */
#include "renderer/api/SpatialAudioApi.h"

#include "renderer/output/EqStage.h"
#include "renderer/output/LimiterStage.h"

namespace spatial
{
SpatialAudioApi::SpatialAudioApi() = default;

SpatialAudioApi::~SpatialAudioApi()
{
    presetEqStage.reset();
    hpeqStage.reset();
    limiterStage.reset();
}
} // namespace spatial
