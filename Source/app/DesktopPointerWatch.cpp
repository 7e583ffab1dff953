#include "app/DesktopPointerWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
namespace
{
juce::Timer& desktopTimer()
{
    // The timer is a private base of the desktop, which offers no other way to stop it; an explicit cast is
    // the one conversion the language allows to such a base.
    return (juce::Timer&) juce::Desktop::getInstance();
}
} // namespace

void stopDesktopPointerWatchWhileNothingIsShown()
{
    if (juce::ComponentPeer::getNumPeers() == 0)
        desktopTimer().stopTimer();
}

bool isDesktopPointerWatchRunning()
{
    return desktopTimer().isTimerRunning();
}
} // namespace tessary
