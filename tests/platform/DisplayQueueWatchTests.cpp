// The framework's display connection served while nothing more comes from the display: an event that a round trip
// read into the connection's queue is handled, and so is one that a look at the queue read without a request, and a
// request made outside the handling of events is sent, on a display of the test's own where nothing else happens.
// GoogleTest first: X11 defines None and Bool as macros.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/x11/QueuedDisplayEvents.h"

#include "DisplayConnection.h"
#include "MessageLoop.h"
#include "ScopedEnvironment.h"
#include "VirtualDisplay.h"
#include "WindowObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <poll.h>

#include <memory>
#include <optional>
#include <string>

using tessary::platform::DisplayQueueWatch;
using tessary::test::DisplayConnection;
using tessary::test::dispatchUntil;
using tessary::test::ScopedEnvironment;
using tessary::test::VirtualDisplay;
using tessary::test::WindowObserver;

namespace
{
/** A window that counts where the framework last learnt it stands, and its paints. It keeps its picture in use at
    every display frame, as the application's window does: the framework drops a picture unused for three seconds,
    and flushes its connection then. */
class Window : public juce::Component, private juce::ComponentPeer::VBlankListener
{
public:
    ~Window() override
    {
        if (auto* peer = getPeer())
            peer->removeVBlankListener (this);
    }

    void show()
    {
        addToDesktop (0);
        getPeer()->addVBlankListener (this);
        setVisible (true);
    }

    void moved() override { learnt = getScreenPosition(); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::teal);
        ++paints;
    }

    juce::Point<int> learnt;
    int paints = 0;

private:
    void onVBlank() override { getPeer()->performAnyPendingRepaintsNow(); }
};

class DisplayQueueWatchTest : public ::testing::Test
{
protected:
    VirtualDisplay display;
    ScopedEnvironment useTheDisplay { "DISPLAY", display.getName() };
    juce::ScopedJuceInitialiser_GUI framework;
    WindowObserver observer { display.getName() };
    Window window;
    std::unique_ptr<DisplayQueueWatch> watch;

    // The test's own connection, as another client (a window manager, say) acts on the application's windows.
    const DisplayConnection other { display.getName() };

    // A window of the test's connection, which the framework's connection marks: no event of the mark comes back
    // to the framework.
    ::Window markedWindow = 0;

    void SetUp() override
    {
        ASSERT_TRUE (other.isOpen());

        // Made first: the framework hears of the new window before it goes quiet.
        markedWindow = XCreateSimpleWindow (other.get(), DefaultRootWindow (other.get()), 0, 0, 1, 1, 0, 0, 0);
        XSync (other.get(), False);

        window.setBounds (100, 50, 300, 200);
        window.show();
        ASSERT_TRUE (dispatchUntil ([&] { return observer.stateOf (windowId()).viewable; })) << "not shown";

        // Shown and painted: from here on the framework expects nothing of the display.
        ASSERT_TRUE (dispatchUntil ([&] { return window.paints > 0; }));
        ASSERT_TRUE (frameworkGoesQuiet());
        ASSERT_NO_FATAL_FAILURE (letTheFirstWakeUpPass());
    }

    /** A new watch wakes the loop at once, for what may wait already; a case that this wake-up served would pass
        whether or not the watch notices its own work. A request left in the framework's buffer before the watch
        exists is sent by that wake-up alone: seen sent, it has been served, and the case starts with nothing
        pending. */
    void letTheFirstWakeUpPass()
    {
        const long mark = 1;
        leaveMarkInBuffer (markedWindow, "TESSARY_TEST_WATCHED", mark);
        watch = std::make_unique<DisplayQueueWatch>();
        const auto sent = [&] { return observer.wordsOf (markedWindow, "TESSARY_TEST_WATCHED") == std::vector { mark }; };
        ASSERT_TRUE (dispatchUntil (sent)) << "the watch's first wake-up was not served";
    }

    static ::Display* frameworkDisplay() { return juce::XWindowSystem::getInstance()->getDisplay(); }

    ::Window windowId() const { return (::Window) reinterpret_cast<std::uintptr_t> (window.getPeer()->getNativeHandle()); }

    /** Waits for the display to have answered everything the framework asked, and handles what it sent; whether
        it sent anything. */
    static bool settle()
    {
        bool sent = false;
        {
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            XSync (frameworkDisplay(), False);
            sent = XQLength (frameworkDisplay()) > 0;
        }
        tessary::platform::handleQueuedDisplayEvents();
        return sent;
    }

    /** Whether the framework stops asking anything of the display: for a while it has read nothing more. What it
        asked last (a paint, a place for the window after its first paint) comes back a little later. */
    static bool frameworkGoesQuiet()
    {
        constexpr auto quietMs = 300;
        auto quietSince = juce::Time::getMillisecondCounter();
        return dispatchUntil ([&]
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (settle())
                quietSince = now;
            return now - quietSince >= quietMs;
        }, 10000);
    }

    /** Sets `property` of `target` to `mark` on the framework's connection, outside its handling of events: the
        request stays in its buffer. The test's connection names the property: naming it is a round trip. */
    void leaveMarkInBuffer (::Window target, const char* property, long mark) const
    {
        const auto atom = XInternAtom (other.get(), property, False);
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        XChangeProperty (frameworkDisplay(), target, atom, XA_CARDINAL, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (&mark), 1);
    }

    /** Another client moves the window; without a window manager the display does it and tells the framework,
        whose socket then has the event to read. */
    void moveTheWindowFromAnotherClient (juce::Point<int> place)
    {
        XMoveWindow (other.get(), windowId(), place.x, place.y);
        XSync (other.get(), False);
        ASSERT_FALSE (frameworksSocketIsQuiet (5000)) << "the display did not tell the framework of the move";
    }

    /** Whether the loop alone comes round to the window's move that waits in the framework's queue. */
    bool frameworkLearnsOfTheMove (juce::Point<int> place)
    {
        return dispatchUntil ([&] { return window.learnt == place; });
    }

    /** Whether nothing waits to be read on the framework's connection within `waitMs`. */
    static bool frameworksSocketIsQuiet (int waitMs = 0)
    {
        pollfd descriptor { ConnectionNumber (frameworkDisplay()), POLLIN, 0 };
        return ::poll (&descriptor, 1, waitMs) == 0;
    }
};

/** A call that reads what the framework's socket holds into its queue without making a request, so that no
    request's end sees the queue. */
struct ReaderWithoutRequest
{
    const char* name;
    void (*read) (::Display*, ::Window);
};

const ReaderWithoutRequest readersWithoutRequest[] = {
    // What the framework's handler of its connection asks before each event it takes.
    { "XPending", [] (::Display* display, ::Window) { XPending (display); } },
    // How the framework's repaint timer looks for finished paints; it reads every other event meanwhile.
    { "XCheckTypedWindowEvent",
      [] (::Display* display, ::Window window)
      {
          XEvent event;
          XCheckTypedWindowEvent (display, window, ClientMessage, &event);
      } },
};

// Names the case in the test list, instead of its bytes.
void PrintTo (const ReaderWithoutRequest& reader, std::ostream* out)
{
    *out << reader.name;
}

class DisplayQueueWatchReadTest : public DisplayQueueWatchTest,
                                  public ::testing::WithParamInterface<ReaderWithoutRequest>
{
};
} // namespace

TEST_F (DisplayQueueWatchTest, AnEventThatARoundTripReadIsHandledWithoutFurtherInput)
{
    const juce::Point<int> place (321, 123);
    ASSERT_NO_FATAL_FAILURE (moveTheWindowFromAnotherClient (place));

    // A round trip of the framework's, as its repaint timer makes one, reads the event into the queue.
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        XSync (frameworkDisplay(), False);
        ASSERT_GT (XQLength (frameworkDisplay()), 0);
    }
    ASSERT_TRUE (frameworksSocketIsQuiet());

    // Nothing more comes from the display: the loop alone must come round to the queued event.
    EXPECT_TRUE (frameworkLearnsOfTheMove (place)) << window.learnt.toString();
}

TEST_P (DisplayQueueWatchReadTest, AnEventReadWithoutARequestIsHandledWithoutFurtherInput)
{
    const juce::Point<int> place (213, 132);
    ASSERT_NO_FATAL_FAILURE (moveTheWindowFromAnotherClient (place));

    // Only the reading of the event into the queue can tell: no request ends.
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        GetParam().read (frameworkDisplay(), windowId());
        ASSERT_GT (XQLength (frameworkDisplay()), 0);
    }
    ASSERT_TRUE (frameworksSocketIsQuiet());

    EXPECT_TRUE (frameworkLearnsOfTheMove (place)) << window.learnt.toString();
}

INSTANTIATE_TEST_SUITE_P (Readers, DisplayQueueWatchReadTest, ::testing::ValuesIn (readersWithoutRequest),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (DisplayQueueWatchTest, ARequestMadeOutsideTheHandlingOfEventsIsSent)
{
    const long mark = 4242;
    leaveMarkInBuffer (windowId(), "TESSARY_TEST_MARK", mark);

    EXPECT_TRUE (dispatchUntil ([&] { return observer.wordsOf (windowId(), "TESSARY_TEST_MARK") == std::vector<long> { mark }; }))
        << "the request stayed in the framework's buffer";
}
