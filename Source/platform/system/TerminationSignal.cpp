/*
 * Picks SIGTERM as the signal that the wrapped pipe reports.
 */
#include "platform/system/TerminationSignal.h"

#include <csignal>

namespace tessary::platform
{
TerminationSignal::TerminationSignal() : pipe (SIGTERM) {}
} // namespace tessary::platform
