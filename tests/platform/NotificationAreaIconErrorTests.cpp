// The notification-area icon in a process where nothing but Xlib's own handler takes X errors, which ends the
// process at the first: the icon's requests to windows that have gone draw errors that it must keep to itself.
#include "platform/x11/NotificationAreaIcon.h"

#include "DockRequestFault.h"
#include "FakeTrayHost.h"
#include "MessageLoop.h"
#include "ScopedEnvironment.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>

using tessary::platform::IconPicture;
using tessary::platform::NotificationAreaIcon;
using tessary::test::beforeTheNextDockRequest;
using tessary::test::dispatchUntil;
using tessary::test::FakeTrayHost;
using tessary::test::leaveXErrorsToXlib;
using tessary::test::ScopedEnvironment;
using tessary::test::VirtualDisplay;

namespace
{
/** Whether the icon, having asked a host that went just before to dock it, goes on to dock in the next host. */
bool docksOnAfterAHostWentAtItsRequest (const std::string& display)
{
    const juce::ScopedJuceInitialiser_GUI messageLoop;
    leaveXErrorsToXlib();

    FakeTrayHost first (display, {});
    bool hostWent = false;
    beforeTheNextDockRequest ([&] { first.removePanel(); hostWent = true; });
    const NotificationAreaIcon icon (IconPicture { 1, 1, { 0xffc82828u } }, "Test Icon", {});

    if (! hostWent || ! dispatchUntil ([&] { return ! icon.isDocked(); }))
        return false;

    FakeTrayHost second (display, {});
    return dispatchUntil ([&] { second.serve(); return second.getDockedWindows().size() == 1 && icon.isDocked(); });
}
} // namespace

TEST (NotificationAreaIconErrors, ADockRequestToAHostThatHasGoneEndsNothing)
{
    VirtualDisplay display;
    ScopedEnvironment useTheDisplay { "DISPLAY", display.getName() };

    // In a process of its own, which an X error would end.
    EXPECT_EXIT (std::exit (docksOnAfterAHostWentAtItsRequest (display.getName()) ? 0 : 2), ::testing::ExitedWithCode (0), "");
}
