// The framework's display connection served while nothing more comes from the display: an event that a round trip
// read into the connection's queue is handled, and a request made outside the handling of events is sent, on a
// display of the test's own where nothing else happens.
// GoogleTest first: X11 defines None and Bool as macros.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/QueuedDisplayEvents.h"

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
    const std::unique_ptr<::Display, int (*) (::Display*)> other { XOpenDisplay (display.getName().c_str()), XCloseDisplay };

    void SetUp() override
    {
        ASSERT_NE (other, nullptr);
        window.setBounds (100, 50, 300, 200);
        window.show();
        ASSERT_TRUE (dispatchUntil ([&] { return observer.stateOf (windowId()).viewable; })) << "not shown";

        // Shown and painted: from here on the framework expects nothing of the display.
        ASSERT_TRUE (dispatchUntil ([&] { return window.paints > 0; }));
        ASSERT_TRUE (frameworkGoesQuiet());
        watch = std::make_unique<DisplayQueueWatch>();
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

    /** Whether nothing waits to be read on the framework's connection within `waitMs`. */
    static bool frameworksSocketIsQuiet (int waitMs = 0)
    {
        pollfd descriptor { ConnectionNumber (frameworkDisplay()), POLLIN, 0 };
        return ::poll (&descriptor, 1, waitMs) == 0;
    }
};
} // namespace

TEST_F (DisplayQueueWatchTest, AnEventThatARoundTripReadIsHandledWithoutFurtherInput)
{
    // Another client moves the window; without a window manager the display does it and tells the framework.
    XMoveWindow (other.get(), windowId(), 321, 123);
    XSync (other.get(), False);
    ASSERT_FALSE (frameworksSocketIsQuiet (5000)) << "the display did not tell the framework of the move";

    // A round trip of the framework's, as its repaint timer makes one, reads the event into the queue.
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        XSync (frameworkDisplay(), False);
        ASSERT_GT (XQLength (frameworkDisplay()), 0);
    }
    ASSERT_TRUE (frameworksSocketIsQuiet());

    // Nothing more comes from the display: the loop alone must come round to the queued event.
    EXPECT_TRUE (dispatchUntil ([&] { return window.learnt == juce::Point<int> (321, 123); }))
        << window.learnt.toString();
}

TEST_F (DisplayQueueWatchTest, ARequestMadeOutsideTheHandlingOfEventsIsSent)
{
    const auto property = XInternAtom (other.get(), "TESSARY_TEST_MARK", False);
    const long mark = 4242;
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        XChangeProperty (frameworkDisplay(), windowId(), property, XA_CARDINAL, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (&mark), 1);
    }

    EXPECT_TRUE (dispatchUntil ([&] { return observer.wordsOf (windowId(), "TESSARY_TEST_MARK") == std::vector<long> { mark }; }))
        << "the request stayed in the framework's buffer";
}
