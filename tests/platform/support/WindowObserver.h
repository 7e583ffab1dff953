#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessary::test
{
/** Looks at the windows of a display on a connection of its own, as another client sees them.

    Windows of other clients may go at any moment: an X error that asking about one makes is recorded (see
    takeErrors), never fatal, and the answer is empty.

    @code
    WindowObserver observer (display.getName());
    EXPECT_TRUE (observer.stateOf (window).viewable);
    @endcode
*/
class WindowObserver
{
public:
    struct State
    {
        bool exists = false;
        bool viewable = false;
        int x = 0, y = 0; // relative to the parent
        int width = 0, height = 0;
        int depth = 0;
        unsigned long visual = 0;
        unsigned long parent = 0;
        bool parentIsRoot = false;
        bool overrideRedirect = false; // a menu or tooltip, say, which no window manager frames
    };

    explicit WindowObserver (const std::string& display);
    ~WindowObserver();

    WindowObserver (const WindowObserver&) = delete;
    WindowObserver& operator= (const WindowObserver&) = delete;

    /** The root window of the default screen. */
    unsigned long getRoot() const;

    /** Whether a window manager takes the windows that clients show: a window of the observer's own, shown, is
        put into a frame within `limit`. A window manager announces itself before it has read its settings and
        theme, and acts on the requests of clients only after. */
    bool aWindowManagerTakesWindows (std::chrono::milliseconds limit) const;

    State stateOf (unsigned long window) const;

    /** What `window` shows, as ARGB words: the alpha of windows with an alpha channel (their colours are
        premultiplied), 255 for others. Empty when it is not on the screen. */
    std::vector<std::uint32_t> pixelsOf (unsigned long window) const;

    /** A part of the screen and what it shows, as opaque ARGB words row by row. */
    struct ScreenArea
    {
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<std::uint32_t> pixels;

        /** The pixel at (`atX`, `atY`) in screen coordinates, which must lie in the area. */
        std::uint32_t at (int atX, int atY) const { return pixels[std::size_t ((atY - y) * width + atX - x)]; }
        bool contains (int atX, int atY) const { return atX >= x && atY >= y && atX < x + width && atY < y + height; }
    };

    /** What the screen shows in the given rectangle, clipped to the screen. */
    ScreenArea screenArea (int x, int y, int width, int height) const;

    /** The id of a TrueColor visual of `depth` on the default screen, or 0. */
    unsigned long visualOfDepth (int depth) const;

    /** The name of `window` (WM_NAME) as its bytes, whatever their encoding; empty when it has none. */
    std::string nameOf (unsigned long window) const;

    /** The 32-bit words of `property` of `window`; empty when it has none. */
    std::vector<long> wordsOf (unsigned long window, const char* property) const;

    /** The minimum size `window` asks for in its WM_NORMAL_HINTS, if it asks for one. */
    std::optional<std::pair<int, int>> minimumSizeOf (unsigned long window) const;

    /** The place `window` asks to stand at in its WM_NORMAL_HINTS, if it asks for one. */
    std::optional<std::pair<int, int>> askedPlaceOf (unsigned long window) const;

    /** Every window that is viewable anywhere on the display and has `property`. */
    std::vector<unsigned long> viewableWindowsWith (const char* property) const;

    /** Every window that has `property` (of 32-bit words), viewable or not; given `firstWord`, only those whose
        words begin with it (a process id under `_NET_WM_PID`, say). */
    std::vector<unsigned long> windowsWith (const char* property, std::optional<long> firstWord = std::nullopt) const;

    /** Where the top-left pixel of `window` is on the screen. */
    std::pair<int, int> screenPositionOf (unsigned long window) const;

    /** How many times a tray host has announced itself (a `MANAGER` message for the screen's tray selection on
        the root window) since the last call, or since the observer was made. */
    int takeTrayAnnouncements();

    /** The X errors this process has seen since the last call, described, while an observer exists. */
    static std::vector<std::string> takeErrors();

private:
    class Connection;
    std::unique_ptr<Connection> connection;
};
} // namespace tessary::test
