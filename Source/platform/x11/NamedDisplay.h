#pragma once

#include <optional>
#include <string>

namespace tessary::platform
{
/** Why this process cannot show windows on the display that the environment names for it (DISPLAY): none is
    named, or the one named takes no connection from it. Nothing when it can.

    Where none is named the framework would open the machine's first display, which may belong to another session
    or user; where the one named takes no connection, it would run on without a window. So a launch asks first,
    on a connection of its own, which it closes again. */
std::optional<std::string> whyNoWindowCanShow();
} // namespace tessary::platform
