#pragma once

namespace tessary::platform
{
/** Asks the system to end the calling process (SIGTERM) as soon as the process that started it ends, and
    ends it at once when that has already happened. For helper processes that must never outlive their
    parent, such as the embedded browser's. */
void endWithParentProcess();
} // namespace tessary::platform
