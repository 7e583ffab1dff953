#include "renderer/api/SpatialAudioApi.h"

#include "renderer/output/HpeqStage.h"
#include "renderer/output/LimiterStage.h"
#include "renderer/output/PresetEqStage.h"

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
