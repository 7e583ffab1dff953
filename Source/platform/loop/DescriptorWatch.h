#pragma once

#include <functional>
#include <memory>

namespace tessary::platform
{
/** Calls a function on the message thread whenever a descriptor is ready to be read (or has ended or failed),
    or, watched for writing, ready to take more, as one more descriptor that the framework's event loop waits for
    beside its own: nothing runs in between. The function is called on every turn of the loop while the
    descriptor stays ready, so it reads what waits (or writes what waits, and ends a watch for writing once
    nothing does), and ends the watch once the descriptor has ended.

    @code
    watch = DescriptorWatch::start (channel.getDescriptor(), [this] { readMessages(); });
    sending = DescriptorWatch::start (channel.getDescriptor(), [this] { sendWaiting(); }, DescriptorWatch::For::writing);
    @endcode

    A descriptor number has one watch for reading at a time in the loop: a second one is refused. The descriptor
    stays the caller's, and is to stay open for as long as the watch exists; one closed while watched for
    reading stops its watch, whose function is then called once more, so that its owner reads the failure and
    ends the watch. A watch for writing goes beside one for reading: it watches a duplicate of the descriptor of
    its own, which keeps what the descriptor names (a socket, say) open until the watch ends.

    Message thread. */
class DescriptorWatch
{
public:
    enum class For
    {
        reading,
        writing
    };

    /** Watches `descriptor`; nothing when it is negative, the loop already watches that number for reading, or
        no duplicate can be had for writing. */
    static std::unique_ptr<DescriptorWatch> start (int descriptor, std::function<void()> onReady, For use = For::reading);

    /** From here on the function is not called, also not on the loop's current turn. */
    ~DescriptorWatch();

    DescriptorWatch (const DescriptorWatch&) = delete;
    DescriptorWatch& operator= (const DescriptorWatch&) = delete;

private:
    struct Watched;

    explicit DescriptorWatch (std::shared_ptr<Watched> watched) noexcept;

    const std::shared_ptr<Watched> watched;
};
} // namespace tessary::platform
