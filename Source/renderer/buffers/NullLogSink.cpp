#include "renderer/buffers/NullLogSink.h"

namespace spatial
{
const NullLogSink& GetNullLogSink() noexcept
{
    static constexpr NullLogSink sink;
    return sink;
}
} // namespace spatial
