// A second process for the owned-process tests, started by them as an owned process: it starts `/bin/sleep 1000`
// as an owned process of its own, sends that child's process id over the channel it was handed, and waits until
// the channel ends. Killed instead, it leaves its child to the system's tie between the two.
#include "platform/system/OwnedProcess.h"
#include "platform/system/PacketChannel.h"

#include "HandedChannel.h"

#include <poll.h>

#include <string>

using tessary::platform::OwnedProcess;
using tessary::platform::PacketChannel;
using tessary::test::handedChannelNumber;

int main()
{
    const auto channel = PacketChannel::adopt (handedChannelNumber);
    const auto sleepersChannel = PacketChannel::makePair();

    if (! sleepersChannel.has_value())
        return 2;

    const auto sleeper = OwnedProcess::start ("/bin/sleep", { "1000" },
                                              { sleepersChannel->second.getDescriptor(), handedChannelNumber });

    if (! sleeper.has_value() || ! channel.send (std::to_string (sleeper->getProcessId())))
        return 3;

    std::string message;
    pollfd readable { channel.getDescriptor(), POLLIN, 0 };

    while (channel.receive (message) != PacketChannel::Received::ended)
        ::poll (&readable, 1, -1);

    return 0;
}
