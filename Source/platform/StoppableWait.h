#pragma once

namespace tessary::platform
{
/** Lets a thread sleep until a descriptor turns readable or another thread stops it, with no timeout to wake
    up for in between: a listening thread that polls to notice its stop costs wake-ups while nothing happens.

    @code
    platform::StoppableWait wait;
    // the serving thread
    while (wait.waitUntilReadable (listener.getRawSocketHandle()))
        serve (listener.waitForNextConnection());
    // the owner, before it joins the thread
    wait.stop();
    @endcode */
class StoppableWait
{
public:
    StoppableWait();
    ~StoppableWait();

    StoppableWait (const StoppableWait&) = delete;
    StoppableWait& operator= (const StoppableWait&) = delete;

    /** False when the operating system gave no descriptor to stop through; do not wait then. */
    bool isValid() const noexcept { return stopDescriptor >= 0; }

    /** Blocks until `descriptor` can be read (true) or stop() was called (false, now and at every later
        call). A descriptor in error counts as readable, so that the caller's read sees the error. */
    bool waitUntilReadable (int descriptor) const;

    /** Any thread: ends the wait in progress and every later one. */
    void stop() noexcept;

private:
    int stopDescriptor = -1;
};
} // namespace tessary::platform
