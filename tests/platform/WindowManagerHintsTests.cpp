// What a top-level window tells and asks the window manager and reads of its frame, on a display of the test's own,
// for a window as the framework makes and places it; read back (and the frame written, the requests received) as
// another client does it.
#include "platform/x11/WindowManagerHints.h"

#include "ChildProcess.h"
#include "DisplayConnection.h"
#include "MessageLoop.h"
#include "ScopedEnvironment.h"
#include "VirtualDisplay.h"
#include "WindowObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using tessary::platform::FrameExtents;
using tessary::test::DisplayConnection;
using tessary::platform::WindowManagerHints;
using tessary::test::dispatchUntil;
using tessary::test::runToEnd;
using tessary::test::ScopedEnvironment;
using tessary::test::VirtualDisplay;
using tessary::test::WindowObserver;

namespace
{
class WindowManagerHintsTest : public ::testing::Test
{
protected:
    VirtualDisplay display;
    ScopedEnvironment useTheDisplay { "DISPLAY", display.getName() };
    juce::ScopedJuceInitialiser_GUI framework;
    WindowObserver observer { display.getName() };
    juce::Component window;
    const WindowManagerHints hints;

    void SetUp() override
    {
        // Where the framework puts it, it writes into the size hints (as it does at every move).
        window.setBounds (100, 50, 300, 200);
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        forgetTheFrameworksErrors();
    }

    /** The calls' requests go out with the framework's next ones; the framework sends its requests and waits for
        the display to take them when it gives a window an icon. */
    void letTheFrameworkSendItsRequests()
    {
        window.getPeer()->setIcon (juce::Image (juce::Image::ARGB, 2, 2, true));
        forgetTheFrameworksErrors();
    }

    /** The framework names atoms that no window manager has made on this display, which the display refuses;
        that is not what the tests look at. Asking where the pointer is waits for the answers to all of it. */
    static void forgetTheFrameworksErrors()
    {
        juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
        WindowObserver::takeErrors();
    }

    void TearDown() override { EXPECT_EQ (WindowObserver::takeErrors(), std::vector<std::string> {}) << "X errors"; }

    void showTheWindow()
    {
        window.setVisible (true);
        ASSERT_TRUE (dispatchUntil ([&] { return observer.stateOf (std::stoul (id())).viewable; })) << "not shown";
        forgetTheFrameworksErrors();
    }

    void* handle() const { return window.getPeer()->getNativeHandle(); }

    std::string id() const { return std::to_string (reinterpret_cast<std::uintptr_t> (handle())); }

    /** What xprop says of the window's `property`. */
    std::string read (const std::string& property) const { return runToEnd ("xprop", { "-id", id(), property }).output; }

    /** Sets the window's `property` as xprop's `format` ("32c": 32-bit cardinals) to `values`. */
    void write (const std::string& property, const std::string& format, const std::string& values) const
    {
        ASSERT_EQ (runToEnd ("xprop", { "-id", id(), "-f", property, format, "-set", property, values }).exitCode, 0);
    }
};

/** The requests that clients send the window manager (messages to the root window), as a window manager receives
    them, on a connection of the test's own. */
class WindowManagerRequests
{
public:
    explicit WindowManagerRequests (const std::string& name) : display (DisplayConnection::open (name))
    {
        XSelectInput (display, DefaultRootWindow (display.get()), SubstructureNotifyMask);
        XSync (display, False);
    }

    /** Those received since the last call, each as "<type> <window> <first three words>". */
    std::vector<std::string> take() const
    {
        XSync (display, False);
        std::vector<std::string> requests;

        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type != ClientMessage)
                continue;

            char* const type = XGetAtomName (display, event.xclient.message_type);
            requests.push_back (std::string (type) + " " + std::to_string (event.xclient.window) + " "
                                + std::to_string (event.xclient.data.l[0]) + " " + std::to_string (event.xclient.data.l[1]) + " "
                                + std::to_string (event.xclient.data.l[2]));
            XFree (type);
        }

        return requests;
    }

private:
    const DisplayConnection display;
};

std::string toString (const std::optional<FrameExtents>& frame)
{
    if (! frame.has_value())
        return "none";
    return std::to_string (frame->left) + " " + std::to_string (frame->right) + " " + std::to_string (frame->top) + " "
           + std::to_string (frame->bottom);
}
} // namespace

TEST_F (WindowManagerHintsTest, NamesTheWindowInUtf8AsAnUndecoratedWindowOfItsType)
{
    struct Case
    {
        const char* type;
        void (WindowManagerHints::*describe) (void*, const std::string&) const;
    };
    const Case cases[] = {
        { "_NET_WM_WINDOW_TYPE_NORMAL", &WindowManagerHints::describeAsNormalWindow },
        { "_NET_WM_WINDOW_TYPE_DIALOG", &WindowManagerHints::describeAsDialog },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        // "Tessary – Ω" with its three- and two-byte characters, byte by byte.
        const std::string name = "Tessary \xe2\x80\x93 \xce\xa9";
        (hints.*c.describe) (handle(), name);
        letTheFrameworkSendItsRequests();

        EXPECT_EQ (runToEnd ("xprop", { "-id", id(), "-f", "_NET_WM_NAME", "8x", " $0+", "_NET_WM_NAME" }).output,
                   "_NET_WM_NAME(UTF8_STRING) 0x54, 0x65, 0x73, 0x73, 0x61, 0x72, 0x79, 0x20, 0xe2, 0x80, 0x93, 0x20, 0xce, 0xa9");
        // The framework may have called it a pop-up: one type is left, the one asked for.
        EXPECT_EQ (read ("_NET_WM_WINDOW_TYPE"), std::string ("_NET_WM_WINDOW_TYPE(ATOM) = ") + c.type + "\n");
        // No decorations, also on this display where no window manager has run: flags (decorations given),
        // functions, decorations (none), input mode, status.
        EXPECT_EQ (read ("_MOTIF_WM_HINTS"), "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x0, 0x0, 0x0\n");
    }
}

TEST_F (WindowManagerHintsTest, FixesTheSizeWhereTheWindowAskedToBe)
{
    hints.setFixedSize (handle(), 100, 50, 720, 512);
    letTheFrameworkSendItsRequests();
    const auto sizeHints = read ("WM_NORMAL_HINTS");
    for (const auto* line : { "user specified location: 100, 50", "user specified size: 720 by 512",
                              "program specified minimum size: 720 by 512", "program specified maximum size: 720 by 512" })
        EXPECT_NE (sizeHints.find (line), std::string::npos) << line << " in\n" << sizeHints;

    // The framework writes the hints afresh when it moves the window, without the fixed size: told again.
    window.setBounds (200, 60, 720, 512);
    letTheFrameworkSendItsRequests();
    EXPECT_EQ (read ("WM_NORMAL_HINTS").find ("program specified maximum size"), std::string::npos);
    hints.setFixedSize (handle(), 200, 60, 720, 512);
    letTheFrameworkSendItsRequests();
    const auto afterTheMove = read ("WM_NORMAL_HINTS");
    EXPECT_NE (afterTheMove.find ("program specified maximum size: 720 by 512"), std::string::npos) << afterTheMove;
    EXPECT_NE (afterTheMove.find ("user specified location: 200, 60"), std::string::npos) << afterTheMove;
}

TEST_F (WindowManagerHintsTest, TellsWhereThePointerIs)
{
    ASSERT_EQ (runToEnd ("xdotool", { "mousemove", "321", "123" }).exitCode, 0);
    const auto pointer = hints.getPointerOnTheScreen();
    ASSERT_TRUE (pointer.has_value());
    EXPECT_EQ (std::pair (pointer->x, pointer->y), std::pair (321, 123));
}

TEST_F (WindowManagerHintsTest, ReadsTheFrameThatTheWindowManagerPublishes)
{
    struct Case
    {
        const char* name;
        const char* format;  // nullptr: not published
        const char* values;
        const char* expected; // left right top bottom
    };
    const Case cases[] = {
        { "none published", nullptr, nullptr, "none" },
        { "a title bar and a border", "32c", "1, 1, 22, 1", "1 1 22 1" },
        { "no frame", "32c", "0, 0, 0, 0", "0 0 0 0" },
        { "three sizes", "32c", "1, 1, 22", "none" },
        { "five sizes", "32c", "1, 1, 22, 1, 5", "none" },
        { "not cardinals", "32i", "1, 1, 22, 1", "none" },
        { "bytes", "8c", "1, 1, 22, 1", "none" },
        { "larger than a window can be", "32c", "1, 1, 100000, 1", "none" },
    };
    for (const auto& c : cases)
    {
        if (c.format != nullptr)
            write ("_NET_FRAME_EXTENTS", c.format, c.values);
        EXPECT_EQ (toString (hints.getFrameExtents (handle())), c.expected) << c.name;
        ASSERT_EQ (runToEnd ("xprop", { "-id", id(), "-remove", "_NET_FRAME_EXTENTS" }).exitCode, 0);
    }
}

TEST_F (WindowManagerHintsTest, TellsWhereTheWindowIsOnTheScreenOnceItIsThere)
{
    EXPECT_FALSE (hints.getPlaceOnTheScreen (handle()).has_value()) << "not shown yet";
    ASSERT_NO_FATAL_FAILURE (showTheWindow());
    const auto place = hints.getPlaceOnTheScreen (handle());
    ASSERT_TRUE (place.has_value());
    EXPECT_EQ (std::pair (place->x, place->y), std::pair (100, 50));
}

TEST_F (WindowManagerHintsTest, AsksForThePlaceAgain)
{
    // Without a window manager the display puts the window there itself.
    ASSERT_NO_FATAL_FAILURE (showTheWindow());
    hints.askForThePlaceAgain (handle(), 321, 123);
    letTheFrameworkSendItsRequests();
    EXPECT_TRUE (dispatchUntil ([&] { return observer.screenPositionOf (std::stoul (id())) == std::pair { 321, 123 }; }))
        << observer.screenPositionOf (std::stoul (id())).first << ", " << observer.screenPositionOf (std::stoul (id())).second;
}

TEST_F (WindowManagerHintsTest, ReadsNothingOfAWindowThatHasGoneAndDrawsNoErrorThatTheProcessSees)
{
    ASSERT_NO_FATAL_FAILURE (showTheWindow());
    write ("_NET_FRAME_EXTENTS", "32c", "1, 1, 22, 1");
    void* const gone = handle();
    const auto goneId = std::stoul (id());

    window.removeFromDesktop();
    ASSERT_TRUE (dispatchUntil ([&] { return ! observer.stateOf (goneId).exists; })) << "not destroyed";
    forgetTheFrameworksErrors();

    EXPECT_EQ (toString (hints.getFrameExtents (gone)), "none");
    EXPECT_FALSE (hints.getPlaceOnTheScreen (gone).has_value());
}

TEST_F (WindowManagerHintsTest, AsksAsAPagerForTheWindowOnTheUsersDesktopInFront)
{
    struct Case
    {
        const char* name;
        const char* currentDesktop; // nullptr: none published
        std::vector<std::string> expected;
    };
    // Source indication 2 (a pager) each time, and no time stamp.
    const Case cases[] = {
        { "on the third desktop", "2", { "_NET_WM_DESKTOP " + id() + " 2 2 0", "_NET_ACTIVE_WINDOW " + id() + " 2 0 0" } },
        { "on the first desktop", "0", { "_NET_WM_DESKTOP " + id() + " 0 2 0", "_NET_ACTIVE_WINDOW " + id() + " 2 0 0" } },
        { "without desktops", nullptr, { "_NET_ACTIVE_WINDOW " + id() + " 2 0 0" } },
    };
    ASSERT_NO_FATAL_FAILURE (showTheWindow());
    const WindowManagerRequests requests (display.getName());

    for (const auto& c : cases)
    {
        if (c.currentDesktop != nullptr)
            ASSERT_EQ (runToEnd ("xprop", { "-root", "-f", "_NET_CURRENT_DESKTOP", "32c", "-set", "_NET_CURRENT_DESKTOP", c.currentDesktop }).exitCode, 0);
        else
            ASSERT_EQ (runToEnd ("xprop", { "-root", "-remove", "_NET_CURRENT_DESKTOP" }).exitCode, 0);

        hints.askToBeBroughtToTheFront (handle());
        letTheFrameworkSendItsRequests();
        EXPECT_EQ (requests.take(), c.expected) << c.name;
    }
}
