#include "renderer/buffers/ScopedFlushToZero.h"

#if defined(__SSE__) || defined(__x86_64__)
    #include <xmmintrin.h>
#endif

namespace spatial
{
namespace
{
#if defined(__SSE__) || defined(__x86_64__)
// MXCSR: flush-to-zero (bit 15) for results, denormals-are-zero (bit 6) for inputs.
constexpr std::uint64_t kFlushBits = 0x8000u | 0x0040u;

std::uint64_t ReadControl() noexcept { return _mm_getcsr(); }
void WriteControl (std::uint64_t state) noexcept { _mm_setcsr (static_cast<unsigned int> (state)); }
#elif defined(__aarch64__)
// FPCR: FZ (bit 24) flushes denormal inputs and results alike.
constexpr std::uint64_t kFlushBits = std::uint64_t { 1 } << 24;

std::uint64_t ReadControl() noexcept
{
    std::uint64_t state = 0;
    asm volatile ("mrs %0, fpcr" : "=r"(state));
    return state;
}
void WriteControl (std::uint64_t state) noexcept { asm volatile ("msr fpcr, %0" : : "r"(state)); }
#else
// No known control register: denormals stay as the CPU handles them.
constexpr std::uint64_t kFlushBits = 0;

std::uint64_t ReadControl() noexcept { return 0; }
void WriteControl (std::uint64_t) noexcept {}
#endif
} // namespace

ScopedFlushToZero::ScopedFlushToZero() noexcept
    : previousState (ReadControl())
{
    WriteControl (previousState | kFlushBits);
}

ScopedFlushToZero::~ScopedFlushToZero()
{
    WriteControl (previousState);
}

bool ScopedFlushToZero::IsActive() noexcept
{
    return kFlushBits != 0 && (ReadControl() & kFlushBits) == kFlushBits;
}
} // namespace spatial
