// Any bytes as packets that the page engine sends over its channel (each a 2-byte big-endian length and as many
// bytes), read by the application's end: whatever it joins is no longer than the channel allows.
#include "FuzzSupport.h"

#include "screens/browser/EngineChannel.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using tessary::EngineChannel;
    using tessary::platform::PacketChannel;

    auto ends = PacketChannel::makePair();
    if (! ends.has_value())
        return 0;

    auto& [engine, application] = *ends;
    EngineChannel reading (std::move (application));
    std::string message;

    for (std::size_t at = 0; at + 2 <= size;)
    {
        const auto length = std::min<std::size_t> ((std::size_t (data[at]) << 8) | data[at + 1], size - at - 2);
        engine.send (std::string (reinterpret_cast<const char*> (data + at + 2), length));
        at += 2 + length;

        for (auto received = reading.receive (message); received == EngineChannel::Received::message
                                                        || received == EngineChannel::Received::part;
             received = reading.receive (message))
            if (received == EngineChannel::Received::message && (message.empty() || message.size() > EngineChannel::maxMessageBytes))
                std::abort();
    }

    return 0;
}
