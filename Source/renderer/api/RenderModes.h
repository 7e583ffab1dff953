#pragma once

#include "renderer/geometry/RenderModeConfig.h"

namespace spatial
{
/** The rendering mode of a sound object: 0 stereo panning, 1 to 3 binaural of order 1 to 3, 4 room effects
    only. Any other mode warns and renders as 3 (binaural high quality). */
RenderModeConfig GetRenderModeConfig (int mode);
} // namespace spatial
