// The notification-area icon against a tray host of the test's own, on a display of the test's own: where it
// docks, how it looks there, what it leaves behind when the host goes, and what it reports of the pointer.
#include "platform/x11/NotificationAreaIcon.h"

#include "ChildProcess.h"
#include "EventStorm.h"
#include "FakeTrayHost.h"
#include "MessageLoop.h"
#include "ScopedEnvironment.h"
#include "StartingWindowManager.h"
#include "VirtualDisplay.h"
#include "WindowObserver.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using tessary::platform::IconPicture;
using tessary::platform::NotificationAreaIcon;
using tessary::test::dispatchUntil;
using tessary::test::EventStorm;
using tessary::test::FakeTrayHost;
using tessary::test::runToEnd;
using tessary::test::ScopedEnvironment;
using tessary::test::StartingWindowManager;
using tessary::test::VirtualDisplay;
using tessary::test::WindowObserver;

namespace
{
constexpr std::uint32_t red = 0xffc82828;
constexpr std::uint32_t halfRed = 0x80ff0000; // not premultiplied
constexpr std::uint32_t panelGrey = 0xff808080;

/** 12 x 12: a transparent frame of 2 pixels, a ring of half-transparent red 2 pixels wide, an opaque red
    middle of 4 x 4. Docked at 24 pixels, every picture pixel becomes a block of 2 x 2. */
IconPicture testPicture()
{
    IconPicture picture { 12, 12, {} };

    for (int y = 0; y < 12; ++y)
    {
        for (int x = 0; x < 12; ++x)
        {
            const int ring = std::min ({ x, y, 11 - x, 11 - y });
            picture.pixels.push_back (ring < 2 ? 0u : ring < 4 ? halfRed : red);
        }
    }

    return picture;
}

int channelOf (std::uint32_t word, int shift)
{
    return int ((word >> shift) & 0xffu);
}

/** Whether two ARGB words differ by at most one step in every channel (rounding). */
bool nearlyEqual (std::uint32_t seen, std::uint32_t expected)
{
    for (const int shift : { 24, 16, 8, 0 })
        if (std::abs (channelOf (seen, shift) - channelOf (expected, shift)) > 1)
            return false;
    return true;
}

/** `colour` (not premultiplied) over an opaque background, by the blending formula itself. */
std::uint32_t over (std::uint32_t colour, std::uint32_t background)
{
    const double alpha = channelOf (colour, 24) / 255.0;
    std::uint32_t word = 0xff000000u;

    for (const int shift : { 16, 8, 0 })
        word |= std::uint32_t (std::lround (channelOf (colour, shift) * alpha + channelOf (background, shift) * (1.0 - alpha)))
                << shift;

    return word;
}

/** `colour` with its colour channels premultiplied by its alpha. */
std::uint32_t premultiplied (std::uint32_t colour)
{
    const double alpha = channelOf (colour, 24) / 255.0;
    std::uint32_t word = std::uint32_t (channelOf (colour, 24)) << 24;

    for (const int shift : { 16, 8, 0 })
        word |= std::uint32_t (std::lround (channelOf (colour, shift) * alpha)) << shift;

    return word;
}

/** The most memory this process has held so far, by the kernel's count. */
long peakResidentBytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

struct Click
{
    NotificationAreaIcon::Button button;
    int x, y;
};

class NotificationAreaIconTest : public ::testing::Test
{
protected:
    VirtualDisplay display;
    ScopedEnvironment useTheDisplay { "DISPLAY", display.getName() };
    juce::ScopedJuceInitialiser_GUI messageLoop;
    WindowObserver observer { display.getName() };
    const IconPicture picture = testPicture();

    std::vector<Click> clicks;
    std::vector<std::pair<int, int>> entries;
    int exits = 0;

    void TearDown() override { EXPECT_EQ (WindowObserver::takeErrors(), std::vector<std::string> {}) << "X errors"; }

    std::unique_ptr<NotificationAreaIcon> makeIcon()
    {
        NotificationAreaIcon::Callbacks callbacks;
        callbacks.onClick = [this] (auto button, int x, int y) { clicks.push_back ({ button, x, y }); };
        callbacks.onPointerEnter = [this] (int x, int y) { entries.emplace_back (x, y); };
        callbacks.onPointerExit = [this] { ++exits; };
        return std::make_unique<NotificationAreaIcon> (picture, "Test Icon", std::move (callbacks));
    }

    /** Runs the message loop, the host serving its requests meanwhile, until `condition` holds. */
    template <typename Condition>
    bool serveUntil (FakeTrayHost& host, Condition condition, int limitMs = 10000)
    {
        return dispatchUntil ([&] { host.serve(); return condition(); }, limitMs);
    }

    /** The one window docked in `host`, once it is there and shown. */
    unsigned long dockedIn (FakeTrayHost& host)
    {
        if (! serveUntil (host, [&] { return host.getDockedWindows().size() == 1 && observer.stateOf (host.getDockedWindows()[0]).viewable; }))
            return 0;
        return host.getDockedWindows()[0];
    }

    /** The windows of this process that carry the icon's XEmbed information, shown or not. */
    std::vector<unsigned long> iconWindows() const
    {
        // Each walk holds the server still; a question about a window found by a walk, asked after it, would
        // meet a window that the icon has destroyed meanwhile.
        const auto embeddable = observer.windowsWith ("_XEMBED_INFO");
        std::vector<unsigned long> found;
        for (const auto window : observer.windowsWith ("_NET_WM_PID", long (getpid())))
            if (std::find (embeddable.begin(), embeddable.end(), window) != embeddable.end())
                found.push_back (window);
        return found;
    }

    /** The pixel at (x, y) of what `window` shows. */
    std::uint32_t pixelAt (unsigned long window, int x, int y) const
    {
        const auto state = observer.stateOf (window);
        const auto pixels = observer.pixelsOf (window);
        return pixels.size() == std::size_t (state.width * state.height) ? pixels[std::size_t (y * state.width + x)] : 0x12345678u;
    }

    struct ShownPixel
    {
        const char* where;
        int x, y;
        std::uint32_t expected;
    };

    /** Waits, the host served, until `window` shows every one of `pixels` at once, to the rounding of one step,
        then reports each that it does not show. At once: the server clears a window to its background before
        the icon draws on it again, and meanwhile some pixels show what is expected there. */
    void expectToShow (FakeTrayHost& host, unsigned long window, const std::vector<ShownPixel>& pixels)
    {
        std::vector<std::uint32_t> seen;
        serveUntil (host, [&] {
            const auto state = observer.stateOf (window);
            const auto shown = observer.pixelsOf (window);
            seen.assign (pixels.size(), 0x12345678u);

            for (std::size_t i = 0; i < pixels.size() && shown.size() == std::size_t (state.width * state.height); ++i)
                seen[i] = shown[std::size_t (pixels[i].y * state.width + pixels[i].x)];

            return std::equal (seen.begin(), seen.end(), pixels.begin(), [] (auto pixel, const auto& wanted) { return nearlyEqual (pixel, wanted.expected); });
        }, 5000);

        for (std::size_t i = 0; i < pixels.size(); ++i)
            EXPECT_TRUE (nearlyEqual (seen[i], pixels[i].expected))
                << pixels[i].where << ": 0x" << std::hex << seen[i] << ", not 0x" << pixels[i].expected;
    }

    /** The pixel that the screen shows at (x, y) of `window`, which may be larger than the screen. */
    std::uint32_t shownAt (unsigned long window, int x, int y) const
    {
        const auto [left, top] = observer.screenPositionOf (window);
        const auto area = observer.screenArea (left + x, top + y, 1, 1);
        return area.pixels.size() == 1 ? area.pixels[0] : 0x12345678u;
    }

    /** Whether a call posted to the message loop now runs within `limitMs`, the host served meanwhile. */
    bool loopAnswers (FakeTrayHost& host, int limitMs = 10000)
    {
        auto answered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([answered] { *answered = true; });
        return serveUntil (host, [&] { return *answered; }, limitMs);
    }

    void moveThePointerTo (int x, int y) const
    {
        ASSERT_EQ (runToEnd ("xdotool", { "mousemove", std::to_string (x), std::to_string (y) }).exitCode, 0);
    }

    void clickWith (int button) const
    {
        ASSERT_EQ (runToEnd ("xdotool", { "click", std::to_string (button) }).exitCode, 0);
    }
};

/** How a host asks for icons to be made and drawn. */
struct HostKind
{
    const char* name;
    int visualDepth;
    bool slotsWithoutBackground;
};

std::ostream& operator<< (std::ostream& stream, const HostKind& kind)
{
    return stream << kind.name;
}

class IconInAHost : public NotificationAreaIconTest, public ::testing::WithParamInterface<HostKind>
{
};
} // namespace

TEST_P (IconInAHost, IsDockedWithTheHostsVisualAndDrawsThePictureOverTheHostsBackground)
{
    FakeTrayHost host (display.getName(), { .visualDepth = GetParam().visualDepth,
                                            .slotsWithoutBackground = GetParam().slotsWithoutBackground });
    const auto icon = makeIcon();
    const auto window = dockedIn (host);
    ASSERT_NE (window, 0u) << "docked and shown";

    const auto state = observer.stateOf (window);
    EXPECT_EQ (state.depth, GetParam().visualDepth == 0 ? 24 : GetParam().visualDepth);
    if (GetParam().visualDepth != 0)
    {
        EXPECT_EQ (state.visual, observer.visualOfDepth (GetParam().visualDepth));
    }
    EXPECT_EQ (observer.wordsOf (window, "_XEMBED_INFO"), (std::vector<long> { 0, 1 })) << "asks to be shown";
    ASSERT_EQ (state.width, 24);

    // With an alpha channel the host blends the picture; without, the icon blends it over what the host shows.
    const bool alpha = state.depth == 32;
    expectToShow (host, window, {
        { "a transparent corner", 0, 0, alpha ? 0u : panelGrey },
        { "the transparent frame", 3, 12, alpha ? 0u : panelGrey },
        { "the half-transparent ring", 5, 12, alpha ? premultiplied (halfRed) : over (halfRed, panelGrey) },
        { "the opaque middle", 12, 12, red },
    });
}

TEST_P (IconInAHost, ShowsTheBackgroundThatTheHostPaintsAfterItIsShown)
{
    FakeTrayHost host (display.getName(), { .visualDepth = GetParam().visualDepth,
                                            .slotsWithoutBackground = GetParam().slotsWithoutBackground });
    const auto icon = makeIcon();
    const auto window = dockedIn (host);
    ASSERT_NE (window, 0u);
    ASSERT_TRUE (serveUntil (host, [&] { return nearlyEqual (pixelAt (window, 12, 12), red); })) << "drawn first";

    // The panel takes its real background only now, as a panel does that paints its theme after it has taken
    // its icons. Where the visual has alpha, the host blends; a slot without a background keeps what it showed.
    constexpr std::uint32_t darkPanel = 0xff203040;
    host.repaint (darkPanel);
    const bool alpha = observer.stateOf (window).depth == 32;
    const auto background = GetParam().slotsWithoutBackground ? panelGrey : darkPanel;
    expectToShow (host, window, {
        { "a transparent corner", 0, 0, alpha ? 0u : background },
        { "the half-transparent ring", 5, 12, alpha ? premultiplied (halfRed) : over (halfRed, background) },
        { "the opaque middle", 12, 12, red },
    });
}

INSTANTIATE_TEST_SUITE_P (HostKinds, IconInAHost,
                          ::testing::Values (HostKind { "DefaultVisual", 0, false }, HostKind { "Opaque", 24, false },
                                             HostKind { "OpaqueWithoutBackground", 24, true }, HostKind { "WithAlpha", 32, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (NotificationAreaIconTest, WaitsWithoutAWindowUntilAHostStartsAndDocksAtOnceThen)
{
    const auto icon = makeIcon();
    dispatchUntil ([] { return false; }, 200);
    EXPECT_TRUE (iconWindows().empty()) << "no window while no host is there";

    FakeTrayHost host (display.getName(), {});
    EXPECT_NE (dockedIn (host), 0u) << "docked in the host that started later";
}

TEST_F (NotificationAreaIconTest, LeavesNothingBehindWhenTheHostEndsAndDocksInTheNextOne)
{
    const auto icon = makeIcon();
    auto first = std::make_unique<FakeTrayHost> (display.getName(), FakeTrayHost::Options {});
    const auto window = dockedIn (*first);
    ASSERT_NE (window, 0u);

    // The host's end gives the window back to the root window, shown: the icon takes it away.
    first = nullptr;
    EXPECT_TRUE (dispatchUntil ([&] { return iconWindows().empty(); })) << "the icon's window is gone";
    EXPECT_TRUE (observer.viewableWindowsWith ("_XEMBED_INFO").empty());

    FakeTrayHost second (display.getName(), {});
    EXPECT_NE (dockedIn (second), 0u) << "docked in the next host";
    EXPECT_EQ (iconWindows().size(), 1u);
}

TEST_F (NotificationAreaIconTest, DocksAgainAtTheNextAnnouncementOfAHostThatLetItGo)
{
    const struct
    {
        const char* name;
        void (FakeTrayHost::*letGo) (unsigned long);
    } cases[] = {
        { "the host destroyed the icon's slot", &FakeTrayHost::destroySlotOf },
        { "the host ended the embedding", &FakeTrayHost::release },
    };

    for (const auto& c : cases)
    {
        const auto icon = makeIcon();
        FakeTrayHost host (display.getName(), {});
        const auto window = dockedIn (host);
        ASSERT_NE (window, 0u) << c.name;

        (host.*c.letGo) (window);
        EXPECT_TRUE (serveUntil (host, [&] { return ! icon->isDocked(); })) << c.name;
        EXPECT_TRUE (serveUntil (host, [&] { return iconWindows().empty(); })) << c.name << ": nothing of it is left";

        host.announce();
        EXPECT_TRUE (serveUntil (host, [&] {
            const auto& docked = host.getDockedWindows();
            return docked.size() == 2 && observer.stateOf (docked[1]).viewable && icon->isDocked();
        })) << c.name << ": docked again";
        EXPECT_EQ (iconWindows().size(), 1u) << c.name;
    }
}

TEST_F (NotificationAreaIconTest, StaysInTheHostWhenAWindowManagerStartsWhileItWaitsForTheHost)
{
    FakeTrayHost host (display.getName(), {});
    const auto icon = makeIcon();
    ASSERT_TRUE (dispatchUntil ([&] { return iconWindows().size() == 1; })) << "the icon's window is made";

    // A desktop session starts its window manager, its panel and its applications at once: the window manager
    // lists the windows at the root while the icon's window waits there for the host, and takes them in only
    // after the host has docked and shown it.
    StartingWindowManager windowManager (display.getName());
    windowManager.listTopLevels();
    const auto window = dockedIn (host);
    ASSERT_NE (window, 0u);

    EXPECT_EQ (windowManager.frameListedWindows(), std::vector<unsigned long> {}) << "the window manager framed the icon";
    EXPECT_TRUE (loopAnswers (host));
    EXPECT_TRUE (host.holds (window)) << "the icon is out of the tray";
    EXPECT_TRUE (observer.stateOf (window).viewable);
    EXPECT_TRUE (icon->isDocked());
}

TEST_F (NotificationAreaIconTest, MovesToAHostThatTakesTheTrayFromAnother)
{
    const auto icon = makeIcon();
    FakeTrayHost first (display.getName(), {});
    ASSERT_NE (dockedIn (first), 0u);

    FakeTrayHost second (display.getName(), {});
    EXPECT_NE (dockedIn (second), 0u);
    first.serve();
    EXPECT_TRUE (dispatchUntil ([&] { return iconWindows().size() == 1; })) << "the first host's window is gone";
}

TEST_F (NotificationAreaIconTest, AsksForASquareAsLargeAsItsLargerSideAndDrawsAtTheSizeGiven)
{
    const auto icon = makeIcon();
    FakeTrayHost host (display.getName(), {});
    const auto window = dockedIn (host);
    ASSERT_NE (window, 0u);
    EXPECT_EQ (observer.minimumSizeOf (window), (std::pair { 24, 24 })) << "asked before a host gives a size";

    const struct
    {
        int width, height;
        int middleX, cornerX; // the picture is drawn as a square of the smaller side, centred
    } sizes[] = {
        { 36, 36, 18, 0 },
        { 20, 30, 10, 0 },
        { 30, 20, 15, 5 },
    };

    for (const auto& size : sizes)
    {
        host.resize (window, size.width, size.height);
        const auto middleY = size.height / 2;
        const auto cornerY = (size.height - std::min (size.width, size.height)) / 2;
        const auto larger = std::max (size.width, size.height);
        EXPECT_TRUE (serveUntil (host, [&] { return observer.minimumSizeOf (window) == std::pair { larger, larger }; }))
            << size.width << " x " << size.height;
        EXPECT_TRUE (serveUntil (host, [&] {
            return nearlyEqual (pixelAt (window, size.middleX, middleY), red)
                   && nearlyEqual (pixelAt (window, size.cornerX, cornerY), panelGrey);
        })) << size.width << " x " << size.height;
    }
}

TEST_F (NotificationAreaIconTest, ReportsClicksAndThePointerResting)
{
    const auto icon = makeIcon();
    FakeTrayHost host (display.getName(), {});
    const auto window = dockedIn (host);
    ASSERT_NE (window, 0u);
    const auto [left, top] = observer.screenPositionOf (window);
    const int x = left + 12, y = top + 12;

    moveThePointerTo (x, y);
    ASSERT_TRUE (serveUntil (host, [&] { return ! entries.empty(); })) << "the pointer came";
    EXPECT_EQ (entries.front(), (std::pair { x, y }));

    const struct
    {
        int button;
        std::optional<NotificationAreaIcon::Button> reported;
    } buttons[] = {
        { 1, NotificationAreaIcon::Button::primary },
        { 3, NotificationAreaIcon::Button::secondary },
        { 2, std::nullopt },
    };

    for (const auto& button : buttons)
    {
        clicks.clear();
        clickWith (button.button);

        // A click reports on the release; a button that reports nothing is followed by one that does.
        if (! button.reported.has_value())
            clickWith (1);

        ASSERT_TRUE (serveUntil (host, [&] { return ! clicks.empty(); })) << "button " << button.button;
        EXPECT_EQ (clicks.front().button, button.reported.value_or (NotificationAreaIcon::Button::primary)) << "button " << button.button;
        EXPECT_EQ (clicks.front().x, x);
        EXPECT_EQ (clicks.front().y, y);
        EXPECT_EQ (clicks.size(), 1u);
    }

    // Pressed on the icon and released beside it: no click.
    clicks.clear();
    ASSERT_EQ (runToEnd ("xdotool", { "mousedown", "1", "mousemove", std::to_string (x + 100), std::to_string (y + 100), "mouseup", "1" }).exitCode, 0);
    const int exitsBefore = exits;
    moveThePointerTo (x, y);
    moveThePointerTo (x + 100, y + 100);
    ASSERT_TRUE (serveUntil (host, [&] { return exits > exitsBefore; })) << "the pointer left";
    EXPECT_TRUE (clicks.empty());
}

TEST_F (NotificationAreaIconTest, DrawsThePictureNoLargerThanABoundCentredInALargerSlot)
{
    const auto icon = makeIcon();
    FakeTrayHost host (display.getName(), {});
    const auto window = dockedIn (host);
    ASSERT_NE (window, 0u);

    // A slot of 600 pixels, all of it on the screen: the picture is drawn 256 pixels wide in its middle, and
    // just outside that the host's background shows, where a picture as large as the slot would show red.
    constexpr int slot = 600, bound = 256;
    host.resize (window, slot, slot);
    expectToShow (host, window, {
        { "the middle", slot / 2, slot / 2, red },
        { "above the picture", slot / 2, (slot - bound) / 2 - 4, panelGrey },
        { "left of the picture", (slot - bound) / 2 - 4, slot / 2, panelGrey },
        { "the picture's top edge", slot / 2, (slot - bound) / 2 + 2, panelGrey },
        { "the picture's red ring", slot / 2, (slot - bound) / 2 + bound * 3 / 12, over (halfRed, panelGrey) },
    });
}

TEST_F (NotificationAreaIconTest, HoldsNothingOfAHugeSlotsSizeAndKeepsTheLoopAnswering)
{
    const auto icon = makeIcon();
    FakeTrayHost host (display.getName(), {});
    const auto window = dockedIn (host);
    ASSERT_NE (window, 0u);
    const auto peakBefore = peakResidentBytes();

    for (const int side : { 4096, 32767 })
    {
        host.resize (window, side, side);
        EXPECT_TRUE (serveUntil (host, [&] { return observer.minimumSizeOf (window) == std::pair { side, side }; })) << side;
        EXPECT_TRUE (loopAnswers (host)) << side;
        EXPECT_TRUE (serveUntil (host, [&] { return nearlyEqual (shownAt (window, 0, 0), panelGrey); })) << side;
    }

    // An image of a 4096-pixel square alone takes 64 MB.
    EXPECT_LT (peakResidentBytes() - peakBefore, 16L << 20) << "the process grew";

    host.resize (window, 24, 24);
    expectToShow (host, window, { { "the middle", 12, 12, red }, { "a corner", 0, 0, panelGrey } });
}

TEST_F (NotificationAreaIconTest, TakesItsSizeFromTheServerNotFromAConfigureNotifyThatAClientSent)
{
    const auto icon = makeIcon();
    FakeTrayHost host (display.getName(), {});
    const auto window = dockedIn (host);
    ASSERT_NE (window, 0u);
    ASSERT_TRUE (serveUntil (host, [&] { return nearlyEqual (pixelAt (window, 12, 12), red); })) << "drawn first";

    // The host's repaint comes after the sent event, and the icon draws anew at the size it has.
    EventStorm::sendConfigureNotify (display.getName(), window, 65535, 65535);
    constexpr std::uint32_t darkPanel = 0xff203040;
    host.repaint (darkPanel);
    expectToShow (host, window, {
        { "a transparent corner", 0, 0, darkPanel },
        { "the half-transparent ring", 5, 12, over (halfRed, darkPanel) },
        { "the opaque middle", 12, 12, red },
    });
    EXPECT_EQ (observer.minimumSizeOf (window), (std::pair { 24, 24 }));
    EXPECT_TRUE (loopAnswers (host));
}

TEST_F (NotificationAreaIconTest, StaysDockedWhateverAClientSendsOfItsWindowsOrTheHostsEnd)
{
    const struct
    {
        const char* name;
        std::function<void (const std::string& display, unsigned long window, unsigned long panel, unsigned long root)> send;
    } cases[] = {
        { "a DestroyNotify of the icon's window",
          [] (const auto& display, auto window, auto, auto) { EventStorm::sendDestroyNotify (display, window); } },
        { "a ReparentNotify of the icon's window to the root",
          [] (const auto& display, auto window, auto, auto root) { EventStorm::sendReparentNotify (display, window, root); } },
        { "a DestroyNotify of the host's window",
          [] (const auto& display, auto, auto panel, auto) { EventStorm::sendDestroyNotify (display, panel); } },
    };

    for (const auto& c : cases)
    {
        const auto icon = makeIcon();
        FakeTrayHost host (display.getName(), {});
        const auto window = dockedIn (host);
        ASSERT_NE (window, 0u) << c.name;

        // The icon reads the sent event before the host's next resize: its answer to the resize shows that it has
        // read both.
        c.send (display.getName(), window, host.getPanel(), observer.getRoot());
        host.resize (window, 30, 30);
        EXPECT_TRUE (serveUntil (host, [&] { return observer.minimumSizeOf (window) == std::pair { 30, 30 }; })) << c.name;
        EXPECT_TRUE (icon->isDocked()) << c.name;

        // A dock request that the announcement drew reaches the host before the answer to its last resize.
        host.announce();
        host.resize (window, 36, 36);
        EXPECT_TRUE (serveUntil (host, [&] { return observer.minimumSizeOf (window) == std::pair { 36, 36 }; })) << c.name;
        host.resize (window, 24, 24);
        host.serve();
        EXPECT_EQ (host.getDockedWindows().size(), 1u) << c.name << ": docked once";
        EXPECT_EQ (iconWindows(), std::vector { window }) << c.name;
        EXPECT_TRUE (observer.stateOf (window).viewable) << c.name;
    }
}

TEST_F (NotificationAreaIconTest, AStormOfResizesLeavesTheLoopAnsweringAndIsFollowedByADrawingAtTheLastSize)
{
    const auto icon = makeIcon();
    FakeTrayHost host (display.getName(), {});
    const auto window = dockedIn (host);
    ASSERT_NE (window, 0u);

    {
        EventStorm storm (display.getName(), window);
        ASSERT_TRUE (serveUntil (host, [&] { return storm.getResizes() > 20000; }, 60000)) << "the storm began";
        EXPECT_TRUE (loopAnswers (host)) << "a posted call runs while the storm lasts, after "
                                         << storm.getResizes() << " resizes";
    }

    host.resize (window, 30, 30);
    EXPECT_TRUE (serveUntil (host, [&] { return observer.minimumSizeOf (window) == std::pair { 30, 30 }; }));
    expectToShow (host, window, { { "the middle", 15, 15, red }, { "a corner", 0, 0, panelGrey } });
    EXPECT_TRUE (loopAnswers (host));
}
