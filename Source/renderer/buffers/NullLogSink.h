#pragma once

namespace spatial
{
/** The renderer's warning and error stream. Blocks write their refusals into it with stream syntax so the
    failing paths stay visible in the code; everything written is discarded. It holds no state at all (no
    format flags, no error bits, no buffer), so any number of threads may write to it at once, and nothing
    allocates, so it is safe on the audio thread. */
class NullLogSink
{
public:
    /** Discards the value; returns the same sink so that writes chain. */
    template <typename Value>
    const NullLogSink& operator<< (const Value&) const noexcept
    {
        return *this;
    }
};

/** The one shared sink. */
const NullLogSink& GetNullLogSink() noexcept;
} // namespace spatial
