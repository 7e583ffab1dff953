// Receiving a large HTTP body: a 64 MiB reply from a plain-HTTP server on the loopback interface, with its length
// announced and without, in bytes per second. The server writes from memory, so the figure is the client's.
#include "service/HttpStream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace tessary;

constexpr int bodyBytes = 64 << 20;

/** Answers every connection with the same `bodyBytes` of zeros, until it is destroyed. */
class LoopbackServer
{
public:
    explicit LoopbackServer (bool announceLength) : announce (announceLength)
    {
        listener.createListener (0, "127.0.0.1");
        thread = std::thread ([this] { serve(); });
    }

    ~LoopbackServer()
    {
        stopping = true;
        thread.join();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string (listener.getBoundPort()) + "/body"; }

private:
    void serve()
    {
        const std::vector<char> chunk (1 << 20);

        while (! stopping)
        {
            // Looks at the stop flag between connections: a blocked accept would not notice it.
            if (listener.waitUntilReady (true, 100) != 1)
                continue;

            const std::unique_ptr<juce::StreamingSocket> client { listener.waitForNextConnection() };

            if (client == nullptr)
                continue;

            readRequest (*client);
            const juce::String head = "HTTP/1.1 200 OK\r\n"
                                      + (announce ? "Content-Length: " + juce::String (bodyBytes) + "\r\n" : juce::String())
                                      + "Connection: close\r\n\r\n";
            client->write (head.toRawUTF8(), static_cast<int> (head.getNumBytesAsUTF8()));

            sendBody (*client, chunk);
        }
    }

    /** Writes `bodyBytes` from `chunk` over and over. Reading the request without blocking left the socket
        non-blocking, so a full send buffer is waited out; a connection that fails or stays unwritable is given up. */
    static void sendBody (juce::StreamingSocket& client, const std::vector<char>& chunk)
    {
        for (int sent = 0; sent < bodyBytes;)
        {
            const auto written = client.write (chunk.data(), std::min (static_cast<int> (chunk.size()), bodyBytes - sent));

            if (written > 0)
                sent += written;
            else if ((errno != EAGAIN && errno != EWOULDBLOCK) || client.waitUntilReady (false, 5000) != 1)
                return;
        }
    }

    /** Reads up to the blank line that ends the request's headers. */
    static void readRequest (juce::StreamingSocket& client)
    {
        std::string request;
        char buffer[1024];

        while (request.find ("\r\n\r\n") == std::string::npos)
        {
            // Unread request bytes would make closing the connection reset it under the client.
            if (client.waitUntilReady (true, 5000) != 1)
                return;

            const auto got = client.read (buffer, sizeof (buffer), false);

            if (got <= 0)
                return;

            request.append (buffer, static_cast<size_t> (got));
        }
    }

    bool announce;
    std::atomic<bool> stopping { false };
    juce::StreamingSocket listener;
    std::thread thread;
};

void ReceiveBody (benchmark::State& state, bool announceLength)
{
    const LoopbackServer server (announceLength);

    for (auto _ : state)
    {
        HttpStream stream (server.url(), HttpStream::Options {});
        juce::MemoryBlock body;

        if (! stream.open() || ! stream.readAll (body) || body.getSize() != static_cast<size_t> (bodyBytes))
        {
            state.SkipWithError ("the body did not arrive whole");
            break;
        }

        benchmark::DoNotOptimize (body.getData());
    }

    state.SetBytesProcessed (state.iterations() * bodyBytes);
}

void Receive64MiBAnnounced (benchmark::State& state) { ReceiveBody (state, true); }
void Receive64MiBUnannounced (benchmark::State& state) { ReceiveBody (state, false); }
} // namespace

BENCHMARK (Receive64MiBAnnounced)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (Receive64MiBUnannounced)->Unit (benchmark::kMillisecond)->UseRealTime();
