#pragma once

namespace tessary::platform
{
/** Gives the calling process every signal's default action and an empty signal mask, as a program expects to
    start with: the framework's process blocks or ignores some of them, and both survive an exec. Only
    async-signal-safe calls, for the time between fork and exec. */
void resetSignalsForExec() noexcept;
} // namespace tessary::platform
