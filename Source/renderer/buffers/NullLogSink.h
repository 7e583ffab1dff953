#pragma once

#include <atomic>
#include <ostream>

namespace spatial
{
/** The renderer's warning and error stream. Blocks write their refusals into it with stream syntax so the
    failing paths stay visible in the code; everything written is discarded. The sink itself holds no state (no
    format flags, no error bits, no buffer), so any number of threads may write to it at once, and nothing
    allocates, so it is safe on the audio thread.

    Tests may point it at a stream of their own with SetCapture to read what a block wrote; while a capture is
    set, only one thread may write. */
class NullLogSink
{
public:
    /** Discards the value (or writes it to the capture stream); returns the same sink so that writes chain. */
    template <typename Value>
    const NullLogSink& operator<< (const Value& value) const
    {
        if (std::ostream* stream = capture.load (std::memory_order_acquire))
            *stream << value;
        return *this;
    }

    /** Sends everything written from now on to the stream, or discards it again for nullptr; returns the
        stream set before. */
    static std::ostream* SetCapture (std::ostream* stream) noexcept;

private:
    static std::atomic<std::ostream*> capture;
};

/** The one shared sink. */
const NullLogSink& GetNullLogSink() noexcept;
} // namespace spatial
