/*
 * Fixes the block format at construction; the other settings start from defaults.
 */
#include "renderer/settings/RendererSettings.h"

namespace spatial
{
RendererSettings::RendererSettings (std::size_t channels, std::size_t frames, int rate)
    : sampleRate (rate), framesPerBuffer (frames), numChannels (channels)
{
}
} // namespace spatial
