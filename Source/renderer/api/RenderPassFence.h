// Lets a control thread find out when the audio thread has finished every graph pass that began before a change.
#pragma once

#include <atomic>
#include <cstdint>

namespace spatial
{
/**
    The audio thread marks the start and the end of each graph pass; a control thread that has just made
    the audio thread's reads point elsewhere (an atomic store) calls WaitForRunningPass before it frees or
    touches what the old pointer led to. Passes that begin after the store read the new pointer, so only a pass
    already running can still hold the old one, and the wait lasts at most until that pass ends.

    The audio thread never waits or locks here: each mark is one atomic increment (odd while a pass runs).
*/
class RenderPassFence
{
public:
    /** Audio thread, around each graph pass. */
    void BeginPass() noexcept { passCounter.fetch_add (1); }
    void EndPass() noexcept { passCounter.fetch_add (1); }

    /** Control thread: returns once no pass that began before this call is still running. Returns at once
        when the audio thread is between passes (or has stopped rendering). */
    void WaitForRunningPass() const;

private:
    std::atomic<std::uint64_t> passCounter { 0 };
};
} // namespace spatial
