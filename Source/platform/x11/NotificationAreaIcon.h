#pragma once

#include "platform/system/IconPicture.h"

#include <functional>
#include <memory>
#include <string>

namespace tessary::platform
{
/** An icon in the desktop's notification area: on X11, a window that the screen's system-tray host embeds.

    The icon follows the tray host, whenever it comes and goes: it docks at once where a host is there, waits
    unseen where none is (nothing of it is on the screen then, with or without a window manager), docks as
    soon as a host starts, also one that starts late or again after a crash, and leaves nothing behind when
    the host ends or lets it go (it docks again at that host's next announcement). No window manager takes it
    out of the host, not even one that starts while the icon waits for the host. It draws the picture at
    the size the host gives it (centred, and no larger than a bound however large the slot), with the
    picture's transparency showing the host's background as the host paints it, and reports the user's clicks
    and the pointer resting on it. X errors on its connection (a host gone between a question and its answer)
    end nothing.

    @code
    NotificationAreaIcon icon (picture, "My Application", { .onClick = [] (auto button, int x, int y) { ... } });
    @endcode

    Made, used and destroyed on the message thread, whose event loop serves the icon's connection to the
    display; it takes no time while nothing happens. Without a display it does nothing. */
class NotificationAreaIcon
{
public:
    enum class Button
    {
        primary,  // the left button: the icon's main action
        secondary // the right button: the icon's menu
    };

    /** What the user does with the icon; each may be left empty. Positions are in the display's pixels. */
    struct Callbacks
    {
        /** A button pressed and released on the icon; the pointer's position at the release. */
        std::function<void (Button button, int x, int y)> onClick;
        /** The pointer came onto the icon, at this position. */
        std::function<void (int x, int y)> onPointerEnter;
        /** The pointer left the icon, a button was pressed on it, or the icon left the screen. */
        std::function<void()> onPointerExit;
    };

    /** `name` names the icon to the desktop (the application's name). */
    NotificationAreaIcon (const IconPicture& picture, const std::string& name, Callbacks callbacks);
    ~NotificationAreaIcon();

    NotificationAreaIcon (const NotificationAreaIcon&) = delete;
    NotificationAreaIcon& operator= (const NotificationAreaIcon&) = delete;

    /** Whether a tray host has the icon now (asked to dock it, and not ended since). */
    bool isDocked() const;

private:
    class Connection;
    std::unique_ptr<Connection> connection;
};
} // namespace tessary::platform
