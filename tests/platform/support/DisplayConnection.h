#pragma once

#include <memory>
#include <string>

typedef struct _XDisplay Display;

namespace tessary::test
{
/** A connection of the test's own to an X display, closed when it goes. It passes for the Xlib connection it
    holds, so that Xlib's calls take it as it is.

    @code
    const DisplayConnection display (name);
    if (display.isOpen())
        XSync (display, False);
    @endcode

    One thread at a time, as Xlib wants of a connection. */
class DisplayConnection
{
public:
    /** Connects to the display `name`; holds nothing when no server answers there. */
    explicit DisplayConnection (const std::string& name);

    /** Connects to the display `name`; throws std::runtime_error when no server answers there. */
    static DisplayConnection open (const std::string& name);

    bool isOpen() const noexcept { return display != nullptr; }

    ::Display* get() const noexcept { return display.get(); }
    operator ::Display*() const noexcept { return display.get(); }

private:
    std::unique_ptr<::Display, int (*) (::Display*)> display;
};
} // namespace tessary::test
