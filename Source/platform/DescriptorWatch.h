#pragma once

#include <functional>
#include <memory>

namespace tessary::platform
{
/** Calls a function on the message thread whenever a descriptor is ready to be read (or has ended or failed),
    as one more descriptor that the framework's event loop waits for beside its own: nothing runs in between.
    The function is called on every turn of the loop while the descriptor stays ready, so it reads what waits,
    and ends the watch once the descriptor has ended.

    @code
    watch = std::make_unique<DescriptorWatch> (channel.getDescriptor(), [this] { readMessages(); });
    @endcode

    Message thread. The descriptor stays the caller's, and open for as long as the watch exists. */
class DescriptorWatch
{
public:
    DescriptorWatch (int descriptor, std::function<void()> onReady);

    /** From here on the function is not called, also not on the loop's current turn. */
    ~DescriptorWatch();

    DescriptorWatch (const DescriptorWatch&) = delete;
    DescriptorWatch& operator= (const DescriptorWatch&) = delete;

private:
    const int descriptor;
    const std::shared_ptr<std::function<void()>> onReady;
};
} // namespace tessary::platform
