#pragma once

#include "ChildProcess.h"
#include "TemporaryDirectory.h"

#include <juce_core/juce_core.h>

#include <fstream>
#include <memory>
#include <string>

namespace tessary::test
{
/** A loopback HTTP server, on a port of its own, for one page whose HTML the test gives: a page the embedded
    browser can load without the network.

    @code
    PageServer pages ("<html><body style='background:#1c7a3a'></body></html>");
    show (pages.url());
    @endcode */
class PageServer
{
public:
    explicit PageServer (const std::string& html)
    {
        juce::StreamingSocket probe;
        probe.createListener (0, "127.0.0.1");
        port = probe.getBoundPort();
        probe.close();

        std::ofstream (folder.path() / "index.html") << html;
        server = std::make_unique<ChildProcess> ("python3", std::vector<std::string> { "-m", "http.server", std::to_string (port),
                                                                                   "--bind", "127.0.0.1", "--directory",
                                                                                   folder.path().string() });
        eventually ([&]
        {
            juce::StreamingSocket socket;
            return socket.connect ("127.0.0.1", port, 200);
        }, std::chrono::seconds (10));
    }

    juce::String url() const { return "http://127.0.0.1:" + juce::String (port) + "/index.html"; }
    void stop() { server = nullptr; }

private:
    TemporaryDirectory folder;
    int port = 0;
    std::unique_ptr<ChildProcess> server;
};
} // namespace tessary::test
