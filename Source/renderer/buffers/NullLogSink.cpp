#include "renderer/buffers/NullLogSink.h"

#include <streambuf>

namespace spatial
{
namespace
{
/** Accepts every character and keeps none, so streaming into it neither allocates nor fails. */
class DiscardingBuffer : public std::streambuf
{
protected:
    int_type overflow (int_type c) override { return traits_type::not_eof (c); }
    std::streamsize xsputn (const char*, std::streamsize count) override { return count; }
};
} // namespace

std::ostream& GetNullLogSink() noexcept
{
    static DiscardingBuffer buffer;
    static std::ostream stream (&buffer);
    return stream;
}

namespace
{
// Built while the library loads, so the first warning on the audio thread finds the stream ready.
[[maybe_unused]] const std::ostream& sinkMadeAtLoad = GetNullLogSink();
} // namespace
} // namespace spatial
