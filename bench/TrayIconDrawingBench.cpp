// Drawing the notification-area icon in a tray slot of growing size, on a display and in a tray host of the
// benchmark's own: the time from the host's resize of the slot to the picture on the screen, and the most memory
// the process has held. The slot's middle lies on the screen, where the picture's red middle is looked for.
#include "platform/x11/NotificationAreaIcon.h"

#include "FakeTrayHost.h"
#include "MessageLoop.h"
#include "ScopedEnvironment.h"
#include "VirtualDisplay.h"
#include "WindowObserver.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>

namespace
{
using namespace tessary;

constexpr std::uint32_t red = 0xffc82828u;
// Smaller than half of every measured slot: its drawing leaves the middle of each measured one bare.
constexpr int smallSlot = 8;

/** 64 x 64, as the application's picture: opaque red, with a transparent frame of 8 pixels. */
platform::IconPicture framedRed()
{
    platform::IconPicture picture { 64, 64, {} };

    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.pixels.push_back (std::min ({ x, y, 63 - x, 63 - y }) < 8 ? 0u : red);

    return picture;
}

double peakResidentMegabytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return double (usage.ru_maxrss) / 1024.0;
}

void BM_DrawInASlotOfSide (benchmark::State& state)
{
    const int side = int (state.range (0));
    test::VirtualDisplay display (std::max (1280, side + 200), std::max (800, side + 100));
    const test::ScopedEnvironment useTheDisplay ("DISPLAY", display.getName());
    const juce::ScopedJuceInitialiser_GUI messageLoop;
    const test::WindowObserver observer (display.getName());
    test::FakeTrayHost host (display.getName(), {});
    const auto picture = framedRed();
    const platform::NotificationAreaIcon icon (picture, "Benchmark Icon", {});

    const auto serveUntil = [&] (auto condition) { return test::dispatchUntil ([&] { host.serve(); return condition(); }, 60000); };

    if (! serveUntil ([&] { return host.getDockedWindows().size() == 1; }))
    {
        state.SkipWithError ("the icon did not dock");
        return;
    }

    const auto window = host.getDockedWindows()[0];
    const auto middleShows = [&] (std::uint32_t colour)
    {
        const auto [x, y] = observer.screenPositionOf (window);
        const auto area = observer.screenArea (x + side / 2, y + side / 2, 1, 1);
        return area.pixels.size() == 1 && area.pixels[0] == colour;
    };

    for (auto _ : state)
    {
        host.resize (window, smallSlot, smallSlot);

        if (! serveUntil ([&] { return ! middleShows (red); }))
        {
            state.SkipWithError ("the small slot's drawing left the picture in the middle");
            return;
        }

        const auto start = std::chrono::steady_clock::now();
        host.resize (window, side, side);

        if (! serveUntil ([&] { return middleShows (red); }))
        {
            state.SkipWithError ("the picture was not drawn");
            return;
        }

        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }

    state.counters["peak MB"] = peakResidentMegabytes();
}
} // namespace

BENCHMARK (BM_DrawInASlotOfSide)->Arg (24)->Arg (256)->Arg (1024)->Arg (2048)->Arg (4096)->UseManualTime()->Unit (benchmark::kMillisecond);
