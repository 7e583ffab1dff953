#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <vector>

namespace tessary::platform
{
/** Lets a thread sleep until descriptors turn readable, a deadline passes, or another thread wakes or stops
    it, with no timeout to wake up for in between: a serving thread that polls to notice its stop, or work
    handed to it, costs wake-ups while nothing happens.

    @code
    platform::StoppableWait wait;
    // the serving thread
    while (const auto readable = wait.waitUntilReadable (descriptors, earliestDeadline))
        serve (*readable);
    // the owner, before it joins the thread
    wait.stop();
    @endcode */
class StoppableWait
{
public:
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;

    StoppableWait();
    ~StoppableWait();

    StoppableWait (const StoppableWait&) = delete;
    StoppableWait& operator= (const StoppableWait&) = delete;

    /** False when the operating system gave no descriptors to wake and stop through; do not wait then. */
    bool isValid() const noexcept { return stopDescriptor >= 0 && wakeDescriptor >= 0; }

    /** Blocks until one of `descriptors` can be read, `deadline` (none: no limit) has passed or wake() was
        called, and returns one flag per descriptor, true for each that can be read now. Nothing once stop()
        was called, now and at every later call. A descriptor in error counts as readable, so that the caller's
        read sees the error. */
    std::optional<std::vector<bool>> waitUntilReadable (std::span<const int> descriptors, Deadline deadline) const;

    /** Blocks until `descriptor` can be read (true) or stop() was called (false); wakes do not end it. */
    bool waitUntilReadable (int descriptor) const;

    /** Any thread: ends the wait in progress, or else the next one; wakes that come before a wait ends end
        that one wait together. */
    void wake() noexcept;

    /** Any thread: ends the wait in progress and every later one. */
    void stop() noexcept;

private:
    int stopDescriptor = -1;
    int wakeDescriptor = -1;
};
} // namespace tessary::platform
