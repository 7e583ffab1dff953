// A second process for the process-group tests, started by them as an owned process that leads its own group:
// it makes its group end with it (endOwnGroupWithParent), starts `/bin/sleep 1000` in its group without any tie of
// its own to it, sends the sleeper's process id (or "no group" when it leads none) over the channel it was
// handed, and waits to be ended.
#include "platform/system/PacketChannel.h"
#include "platform/system/ProcessGroupEnd.h"

#include "HandedChannel.h"

#include <spawn.h>
#include <unistd.h>

#include <string>

using tessary::platform::PacketChannel;

extern char** environ;

int main()
{
    const auto channel = PacketChannel::adopt (tessary::test::handedChannelNumber);

    if (! tessary::platform::endOwnGroupWithParent())
        return channel.send ("no group") ? 0 : 3;

    pid_t sleeper = 0;
    char* words[] = { const_cast<char*> ("/bin/sleep"), const_cast<char*> ("1000"), nullptr };

    if (::posix_spawn (&sleeper, words[0], nullptr, nullptr, words, environ) != 0
        || ! channel.send (std::to_string (sleeper)))
        return 3;

    for (;;)
        ::pause();
}
