#pragma once

#include <string_view>

namespace tessary::platform
{
/** True when a process of this machine runs the program `executableName` (e.g. "zorva_dx11.exe"),
    compared without regard to ASCII case against each process's name and against the file name of its
    first command-line word (with "/" or "\" as separators, which covers programs run through Wine).
    Any thread; it reads /proc, so it costs a few milliseconds. */
bool isProcessRunning (std::string_view executableName);
} // namespace tessary::platform
