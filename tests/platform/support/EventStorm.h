#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace tessary::test
{
/** Another client on a display that floods a window with what any client may make it receive: real resizes
    of it (each a ConfigureNotify and exposures from the server) and ConfigureNotify events sent with a size
    of 65535 x 65535, from a thread of its own, from construction until destruction.

    @code
    EventStorm storm (display.getName(), iconWindow);
    // the window's owner must go on serving everything else meanwhile
    @endcode */
class EventStorm
{
public:
    EventStorm (const std::string& display, unsigned long window);
    ~EventStorm();

    EventStorm (const EventStorm&) = delete;
    EventStorm& operator= (const EventStorm&) = delete;

    /** The resizes made so far, each with a sent event beside it. */
    long getResizes() const noexcept { return resizes.load(); }

    /** Sends one ConfigureNotify of `width` x `height` to `window`, as any client can. */
    static void sendConfigureNotify (const std::string& display, unsigned long window, int width, int height);

    /** Sends a DestroyNotify of `window` to those who watch it, as any client can; the window stays. */
    static void sendDestroyNotify (const std::string& display, unsigned long window);

    /** Sends a ReparentNotify to those who watch `window` that puts it into `parent`, as any client can; the
        window stays where it is. */
    static void sendReparentNotify (const std::string& display, unsigned long window, unsigned long parent);

private:
    std::atomic<bool> stopping { false };
    std::atomic<long> resizes { 0 };
    std::thread thread;
};
} // namespace tessary::test
