#include "VirtualDisplay.h"

#include "DisplayConnection.h"
#include "UniqueName.h"

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tessary::test
{
namespace
{
std::string readNumber (const std::filesystem::path& file)
{
    std::ifstream stream (file);
    std::string number;
    stream >> number;
    return number;
}
} // namespace

VirtualDisplay::VirtualDisplay (int width, int height)
    : numberFile (std::filesystem::temp_directory_path() / makeUniqueName ("tessary-display-"))
{
    // Xvfb picks a free number itself and writes it, once it takes clients, to the descriptor it is given. It
    // keeps running as it is when its last client goes, which would otherwise reset it under a client that
    // is just connecting.
    const auto screen = std::to_string (width) + "x" + std::to_string (height) + "x24";
    server = std::make_unique<ChildProcess> (
        "sh", std::vector<std::string> { "-c", "exec Xvfb -displayfd 3 -screen 0 \"$1\" -nolisten tcp -noreset 3>\"$0\"",
                                         numberFile.string(), screen });

    std::string number;
    if (! eventually ([&] { return ! (number = readNumber (numberFile)).empty(); }, std::chrono::seconds (30)))
        throw std::runtime_error ("Xvfb did not come up: " + server->errors());

    name = ":" + number;
}

VirtualDisplay::~VirtualDisplay()
{
    // Ended, not killed, so that it removes its lock file and socket.
    runToEnd ("kill", { "-TERM", std::to_string (server->getProcessId()) });
    server->wait();
    std::filesystem::remove (numberFile);
}

int refusedConnections (const std::string& display, int clients, int connectionsEach)
{
    std::atomic<int> refused { 0 };
    std::vector<std::thread> threads;

    // Through XCB, which connects from several threads at once and reports a connection it lost rather than
    // ending the process as Xlib does.
    for (int client = 0; client < clients; ++client)
    {
        threads.emplace_back ([&]
        {
            for (int made = 0; made < connectionsEach && refused.load() == 0; ++made)
            {
                auto* connection = xcb_connect (display.c_str(), nullptr);

                if (xcb_connection_has_error (connection) != 0)
                    ++refused;

                xcb_disconnect (connection);
            }
        });
    }

    for (auto& thread : threads)
        thread.join();

    return refused.load();
}

bool hasTrayHost (const std::string& display)
{
    const DisplayConnection connection (display);

    return connection.isOpen() && XGetSelectionOwner (connection, XInternAtom (connection, "_NET_SYSTEM_TRAY_S0", False)) != None;
}

std::string windowUnderPointer (const std::string& display)
{
    const DisplayConnection connection (display);

    if (! connection.isOpen())
        return {};

    const auto desktop = DefaultRootWindow (connection.get());
    Window under = None;
    Window child = desktop;

    while (child != None)
    {
        under = child;
        Window root = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int buttons = 0;

        if (XQueryPointer (connection, under, &root, &child, &rootX, &rootY, &x, &y, &buttons) == 0)
            child = None;
    }

    return under == desktop ? std::string() : std::to_string (under);
}
} // namespace tessary::test
