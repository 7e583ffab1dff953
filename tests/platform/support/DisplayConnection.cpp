/*
 * Opens X connections and hands them out by move; when XOpenDisplay fails, the unique_ptr holds
 * null and never calls XCloseDisplay.
 */
#include "DisplayConnection.h"

#include <X11/Xlib.h>

#include <stdexcept>

namespace tessary::test
{
DisplayConnection::DisplayConnection (const std::string& name) : display (XOpenDisplay (name.c_str()), XCloseDisplay) {}

DisplayConnection DisplayConnection::open (const std::string& name)
{
    DisplayConnection connection (name);

    if (! connection.isOpen())
        throw std::runtime_error ("no display " + name);

    return connection;
}
} // namespace tessary::test
