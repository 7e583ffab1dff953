#pragma once

namespace tessary::platform
{
/** For a program that leads a process group of its own (started with OwnedProcess::Group::own): from now on,
    when the process that started it ends (a kill included) or a termination signal (SIGTERM, SIGINT, SIGHUP)
    reaches it, the whole group ends at once, whatever the program started with it, instead of the program
    alone. Returns false, and changes nothing, when the calling process leads no group of its own. Call once, at
    start, before anything is started. */
bool endOwnGroupWithParent();
} // namespace tessary::platform
