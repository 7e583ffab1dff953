// How many inputs a mixing node makes room for at construction.
#pragma once

#include "renderer/settings/RendererConstants.h"

#include <cstddef>

namespace spatial
{
/** Every source may feed a mixing node once, besides the few nodes of the fixed graph. */
inline constexpr std::size_t kMixingNodeInputs = kMaxSourceCount + 8;
/** Per-source gain tables of the source mixers: a removed source keeps its entry until the block after it
    last played, so for one block the live and the just-removed sources may both hold one. */
inline constexpr std::size_t kMixerSourceEntries = 2 * kMaxSourceCount;
} // namespace spatial
