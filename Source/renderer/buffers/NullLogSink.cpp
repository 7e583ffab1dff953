/*
 * Holds the process-wide capture pointer, null until one is set, and the single sink that all
 * callers share.
 */
#include "renderer/buffers/NullLogSink.h"

namespace spatial
{
std::atomic<std::ostream*> NullLogSink::capture { nullptr };

std::ostream* NullLogSink::SetCapture (std::ostream* stream) noexcept
{
    return capture.exchange (stream, std::memory_order_acq_rel);
}

const NullLogSink& GetNullLogSink() noexcept
{
    static constexpr NullLogSink sink;
    return sink;
}
} // namespace spatial
