/*
 * Fills a buffer by calling getrandom repeatedly until every requested byte has arrived.
 */
#include "platform/system/SecureRandom.h"

#include <cerrno>
#include <sys/random.h>

namespace tessary::platform
{
bool fillRandomBytes (void* destination, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*> (destination);

    while (size > 0)
    {
        const auto got = ::getrandom (bytes, size, 0);

        if (got < 0)
        {
            if (errno == EINTR)
                continue;

            return false;
        }

        // One call may deliver fewer bytes than asked, so the next continues behind them.
        bytes += got;
        size -= static_cast<std::size_t> (got);
    }

    return true;
}
} // namespace tessary::platform
