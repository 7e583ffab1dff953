// The trap of one X connection's errors: they are dropped, the errors of other connections reach the handler
// that was in place before, and that handler is back once the trap ends, unless another took its place.
#include "platform/x11/X11ErrorTrap.h"

#include "DisplayConnection.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <vector>

using tessary::platform::X11ErrorTrap;
using tessary::test::DisplayConnection;
using tessary::test::VirtualDisplay;

namespace
{
std::vector<Display*> reachedTheHandler;

int recordError (Display* display, XErrorEvent*)
{
    reachedTheHandler.push_back (display);
    return 0;
}

int anotherHandler (Display*, XErrorEvent*)
{
    return 0;
}

/** Asks `display` to map a window that does not exist, and waits until the error it draws has been read. */
void drawAnError (Display* display)
{
    XMapWindow (display, XAllocID (display));
    XSync (display, False);
}

class X11ErrorTrapTest : public ::testing::Test
{
protected:
    VirtualDisplay server;
    const DisplayConnection first { server.getName() };
    const DisplayConnection second { server.getName() };
    XErrorHandler before = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE (first.isOpen());
        ASSERT_TRUE (second.isOpen());
        reachedTheHandler.clear();
        before = XSetErrorHandler (recordError);
    }

    void TearDown() override { XSetErrorHandler (before); }
};
} // namespace

TEST_F (X11ErrorTrapTest, DropsTheErrorsOfItsConnectionAndPassesTheOthersOn)
{
    {
        const X11ErrorTrap trap (first.get());
        drawAnError (first.get());
        drawAnError (second.get());
        EXPECT_EQ (reachedTheHandler, std::vector { second.get() });
    }

    drawAnError (first.get());
    EXPECT_EQ (reachedTheHandler, (std::vector { second.get(), first.get() })) << "the handler is back after the trap";
}

TEST_F (X11ErrorTrapTest, NestedTrapsEachDropTheErrorsOfTheirConnection)
{
    {
        const X11ErrorTrap outer (first.get());
        {
            const X11ErrorTrap inner (second.get());
            drawAnError (first.get());
            drawAnError (second.get());
            EXPECT_TRUE (reachedTheHandler.empty());
        }

        drawAnError (second.get());
        drawAnError (first.get());
        EXPECT_EQ (reachedTheHandler, std::vector { second.get() }) << "the inner trap has ended";
    }

    EXPECT_EQ (XSetErrorHandler (recordError), &recordError) << "the handler is back after the outer trap";
}

TEST_F (X11ErrorTrapTest, AHandlerPutInPlaceDuringTheTrapStaysAfterIt)
{
    {
        const X11ErrorTrap trap (first.get());
        XSetErrorHandler (anotherHandler);
    }

    EXPECT_EQ (XSetErrorHandler (recordError), &anotherHandler);
}
