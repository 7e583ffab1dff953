#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tessary::platform
{
/** The frame that a window manager draws round a top-level window (title bar and borders), in physical pixels. */
struct FrameExtents
{
    int left = 0, right = 0, top = 0, bottom = 0;

    bool operator== (const FrameExtents&) const = default;
};

/** A point on the screen, in physical pixels. */
struct ScreenPoint
{
    int x = 0, y = 0;
};

/** What a top-level window of the application tells the window manager beside what the framework tells it, and
    what it reads of the window manager's doings. A window is given as the framework's native handle of it.

    The framework names a window only in the Latin-1 WM_NAME, marks a window without a drop shadow as a pop-up
    where transparency is available, rewrites the size hints without a fixed size whenever it moves or resizes a
    window, and counts no frame round a window without a title bar of the window manager's, though window
    managers frame such windows too. These calls say and read the rest.

    What it tells goes over the framework's own connection to the display, after everything the framework has asked
    for the window before, and reaches the display (and the window manager) when the connection is next flushed: in
    the application, on the event loop's next turn (DisplayQueueWatch). What it reads comes over the application's own connection for its questions (DisplayQuestions), to
    the display that DISPLAY named when the object was made: a question on the framework's connection, or a flush
    of it, would take the framework's events off it, unseen by the framework's event loop until more arrive. A
    window gone meanwhile reads as none, and its X error reaches no handler.

    @code
    const WindowManagerHints hints;
    hints.describeAsNormalWindow (peer->getNativeHandle(), "My Application");
    @endcode

    Message thread, for windows that exist; without a display every call does nothing and reads nothing. */
class WindowManagerHints
{
public:
    WindowManagerHints();
    ~WindowManagerHints();

    WindowManagerHints (const WindowManagerHints&) = delete;
    WindowManagerHints& operator= (const WindowManagerHints&) = delete;

    /** Names `window` in UTF-8 (_NET_WM_NAME), marks it an ordinary top-level window
        (_NET_WM_WINDOW_TYPE_NORMAL) and asks for no decorations (_MOTIF_WM_HINTS) on any display, also one where
        no window manager has run yet. For a window not yet shown: a window manager reads them when it takes the
        window. */
    void describeAsNormalWindow (void* window, const std::string& utf8Name) const;

    /** As describeAsNormalWindow, for a window that tells the user something until it is closed: marked a dialog
        (_NET_WM_WINDOW_TYPE_DIALOG). */
    void describeAsDialog (void* window, const std::string& utf8Name) const;

    /** Says that `window`, which has asked to stand at (`x`, `y`), is `width` x `height` and takes no other
        size: its WM_NORMAL_HINTS as the framework writes them (place and size asked for) with equal minimum and
        maximum sizes. A tiling window manager floats such a window at its own size rather than stretch it over a
        tile. Physical pixels. */
    void setFixedSize (void* window, int x, int y, int width, int height) const;

    /** Asks once more for `window`'s frame to stand at (`x`, `y`) in physical pixels, where it asked before. A
        window manager answers once it has done with what was asked before (such as taking a window just shown),
        and tells the window then where it stands. */
    void askForThePlaceAgain (void* window, int x, int y) const;

    /** Asks the window manager to bring `window`, shown, onto the desktop (workspace) the user is on
        (_NET_WM_DESKTOP) and to make it the active window, raised and given the focus (_NET_ACTIVE_WINDOW), as a
        pager asks for it at the user's request: window managers that hold back an application's own request
        (focus stealing prevention) honour a pager's. Also for a minimised window, which comes back. */
    void askToBeBroughtToTheFront (void* window) const;

    /** The frame round `window` as the window manager publishes it (_NET_FRAME_EXTENTS); none while it
        publishes none, or anything other than four sizes that a window can have. */
    std::optional<FrameExtents> getFrameExtents (void* window) const;

    /** Where the top-left corner of `window` itself (inside any frame) is on the screen now; none while it is
        not on the screen: not yet shown by the window manager, or on its way into a frame. */
    std::optional<ScreenPoint> getPlaceOnTheScreen (void* window) const;

    /** Where the pointer is on the screen now, as the display has it (not as the framework reckons it from where
        it counts a window to be). */
    std::optional<ScreenPoint> getPointerOnTheScreen() const;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;

    void describe (void* window, const std::string& utf8Name, unsigned long windowType) const;
};
} // namespace tessary::platform
