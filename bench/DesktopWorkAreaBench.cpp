// Reading the desktop's work area, as the main window does when it is shown, when its frame moves and when the
// screens change, on a display of the benchmark's own crowded with top-level windows (a quarter of them holding
// windows of their own, as applications do): where the window manager publishes the area, and where the room
// off the panels is reckoned from the one panel's strut.
#include "platform/x11/DesktopWorkArea.h"

#include "DesktopWindows.h"
#include "ScopedEnvironment.h"
#include "VirtualDisplay.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace tessary;

constexpr int childrenOfEveryFourth = 10;

void readTheWorkArea (benchmark::State& state, bool published)
{
    const int topLevels = int (state.range (0));
    test::VirtualDisplay display;
    const test::ScopedEnvironment useTheDisplay ("DISPLAY", display.getName());
    test::DesktopWindows windows (display.getName());

    windows.makeTopLevels (topLevels * 3 / 4, 0);
    windows.makeTopLevels (topLevels / 4, childrenOfEveryFourth);
    windows.setCardinals (windows.make (0, true), "_NET_WM_STRUT_PARTIAL", { 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 1279 });
    if (published)
        windows.setCardinals (0, "_NET_WORKAREA", { 0, 0, 1280, 780 });

    for (auto _ : state)
    {
        const auto area = platform::getDesktopWorkArea();
        if (! area.has_value() || area->height != 780)
        {
            state.SkipWithError ("not the area of the display");
            break;
        }
    }

    state.counters["windows"] = double (topLevels + topLevels / 4 * childrenOfEveryFourth);
}

void BM_ReadThePublishedWorkArea (benchmark::State& state)
{
    readTheWorkArea (state, true);
}

void BM_ReadTheRoomOffThePanels (benchmark::State& state)
{
    readTheWorkArea (state, false);
}
} // namespace

BENCHMARK (BM_ReadThePublishedWorkArea)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadTheRoomOffThePanels)->Arg (20)->Arg (200)->Arg (1000)->Unit (benchmark::kMillisecond);
