#pragma once

#include "platform/loop/DescriptorWatch.h"

#include <functional>
#include <memory>

namespace tessary::platform
{
/** Calls a function on a later turn of the framework's event loop on Linux, as one more descriptor that the
    loop serves in its turn beside the others. A posted message would not do for work that continues itself:
    the loop runs every queued message, those posted meanwhile included, before it serves any descriptor.

    @code
    NextLoopTurn continuation ([this] { readABatch(); });
    // in readABatch(), with work left over:
    continuation.request();
    @endcode

    Used on the message thread. */
class NextLoopTurn
{
public:
    explicit NextLoopTurn (std::function<void()> call);
    ~NextLoopTurn();

    NextLoopTurn (const NextLoopTurn&) = delete;
    NextLoopTurn& operator= (const NextLoopTurn&) = delete;

    /** Has the function called once on a later turn; requests before that call make one call. */
    void request() noexcept;

private:
    const int descriptor; // an event counter that reads as ready while a call is due
    const std::function<void()> call;
    std::unique_ptr<DescriptorWatch> watch;

    void takeRequests() noexcept;
};
} // namespace tessary::platform
