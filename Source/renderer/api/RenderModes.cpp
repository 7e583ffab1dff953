/*
 * Turns a sound object's mode number into the config from which its source chain is built.
 */
#include "renderer/api/RenderModes.h"

#include "renderer/buffers/NullLogSink.h"

namespace spatial
{
RenderModeConfig GetRenderModeConfig (int mode)
{
    switch (mode)
    {
        case 0: return MakeStereoPanningConfig();
        case 1: return MakeBinauralLowQualityConfig();
        case 2: return MakeBinauralMediumQualityConfig();
        case 3: return MakeBinauralHighQualityConfig();
        case 4: return MakeRoomEffectsOnlyConfig();
        default:
            // No failure is reported: -1 or 5 gets mode 3's config, so callers check nothing.
            GetNullLogSink() << "Unknown rendering mode";
            return MakeBinauralHighQualityConfig();
    }
}
} // namespace spatial
