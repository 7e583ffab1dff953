#pragma once

#include <ostream>

namespace spatial
{
/** The renderer's warning and error stream. Blocks write their refusals into it with stream syntax so the
    failing paths stay visible in the code; everything written is discarded and nothing allocates, so it is
    safe on the audio thread. One shared object; streaming any value returns the same stream. */
std::ostream& GetNullLogSink() noexcept;
} // namespace spatial
