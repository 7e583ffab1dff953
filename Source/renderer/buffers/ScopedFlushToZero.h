// Flush-to-zero and denormals-are-zero for the span of one block of processing.
#pragma once

#include <cstdint>

namespace spatial
{
/** While an instance lives, the calling thread's floating-point unit flushes denormal results to zero and
    reads denormal inputs as zero; its destructor puts back the control state it found. Denormals arise in
    every decaying recursion (filters, reverb) and cost up to a hundred times a normal operation; flushed,
    a decay simply reaches 0.

    The renderer wraps the processing of each block in one (scopes nest). It touches only the CPU's control
    register: no system call, no allocation, safe on the audio thread. Keep it on the stack of the thread
    that processes; it must end on the thread that made it.

        {
            const ScopedFlushToZero noDenormals;
            reverb.Process (input, &left, &right);
        }
*/
class ScopedFlushToZero
{
public:
    ScopedFlushToZero() noexcept;
    ~ScopedFlushToZero();

    ScopedFlushToZero (const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator= (const ScopedFlushToZero&) = delete;

    /** True when the calling thread currently flushes denormals (on this CPU's terms, see the .cpp). */
    static bool IsActive() noexcept;

private:
    std::uint64_t previousState;
};
} // namespace spatial
