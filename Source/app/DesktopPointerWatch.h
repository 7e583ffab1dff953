#pragma once

namespace tessary
{
/*  The framework's desktop reads the pointer's position from the display on a timer, every 20 ms once the pointer
    has moved, for as long as any component listens to the mouse globally; every text editor does so for its whole
    life, shown or not. While no window of the application is on the screen that reading serves no one and costs
    the idle application most of what it spends. The framework starts the timer again by itself at the next mouse
    event in one of its windows and whenever a global listener comes or goes (a tooltip window, a menu).
    Message thread. */

/** Stops the desktop's pointer watch, until the framework starts it again, when no window of the application is
    on the screen. */
void stopDesktopPointerWatchWhileNothingIsShown();

/** Whether the desktop's pointer watch runs. */
bool isDesktopPointerWatchRunning();
} // namespace tessary
