#pragma once

namespace tessary::platform
{
/** Whether the environment names a display for this process's windows (DISPLAY, set and not empty). Where none
    is named the framework opens the machine's first display, which may belong to another session or user. */
bool isADisplayNamed();
} // namespace tessary::platform
