#pragma once

#include <csignal>

namespace tessary::test
{
using SignalHandler = void (*) (int);

/** The handler that `signal` has now, left as it is. */
inline SignalHandler currentHandlerOf (int signal)
{
    const auto handler = std::signal (signal, SIG_DFL);
    std::signal (signal, handler);
    return handler;
}
} // namespace tessary::test
