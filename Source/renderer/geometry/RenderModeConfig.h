#pragma once

#include <string>

namespace spatial
{
/** How a sound-object source is rendered. binaural: its direct sound goes into the ambisonic mix of
    `ambisonicOrder` and is decoded binaurally; otherwise it is panned to stereo (the order is ignored).
    directPath false: no direct sound, the source only feeds the room effects. Plain value type. */
struct RenderModeConfig
{
    std::string name;
    int ambisonicOrder = 1;
    bool binaural = true;
    bool directPath = true;
};

/** The five presets the renderer's rendering-mode lookup picks from. */
RenderModeConfig MakeStereoPanningConfig();
RenderModeConfig MakeBinauralLowQualityConfig();
RenderModeConfig MakeBinauralMediumQualityConfig();
RenderModeConfig MakeBinauralHighQualityConfig();
RenderModeConfig MakeRoomEffectsOnlyConfig();
} // namespace spatial
