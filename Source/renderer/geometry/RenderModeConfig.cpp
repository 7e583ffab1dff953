/*
 * Builds the rendering presets as plain values; the fields after the name are ambisonic order,
 * binaural and direct path.
 */
#include "renderer/geometry/RenderModeConfig.h"

namespace spatial
{
RenderModeConfig MakeStereoPanningConfig()
{
    return { "Stereo Panning", 1, false, true };
}

RenderModeConfig MakeBinauralLowQualityConfig()
{
    return { "Binaural Low Quality", 1, true, true };
}

RenderModeConfig MakeBinauralMediumQualityConfig()
{
    return { "Binaural Medium Quality", 2, true, true };
}

RenderModeConfig MakeBinauralHighQualityConfig()
{
    return { "Binaural High Quality", 3, true, true };
}

RenderModeConfig MakeRoomEffectsOnlyConfig()
{
    // With binaural and directPath both false, the order of 1 is just a filler.
    return { "Room Effects Only", 1, false, false };
}
} // namespace spatial
