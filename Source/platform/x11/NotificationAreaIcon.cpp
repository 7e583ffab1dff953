#include "platform/x11/NotificationAreaIcon.h"

#include "platform/loop/NextLoopTurn.h"
#include "platform/x11/TrayIconWindow.h"
#include "platform/x11/X11ErrorTrap.h"

#include <juce_events/juce_events.h>

#include <X11/Xatom.h>

#include <optional>
#include <utility>

namespace tessary::platform
{
namespace
{
// The tray manager's opcode that asks it to embed a window.
constexpr long systemTrayRequestDock = 0;

// The events read in one turn of the event loop: enough for any burst a host makes, few enough that a flood
// sent by another client leaves the loop free for everything else between two batches.
constexpr int eventsPerTurn = 256;
} // namespace

/** A connection of the icon's own (the framework keeps its own to itself), read on the message thread whenever
    the server has sent something. It watches the root window for a tray manager's announcement and the
    manager's window for its end, as the server reports it (any client may send a DestroyNotify of any window),
    and passes the icon window's events on. Its X errors (a window gone between a question and its answer) are
    trapped around every use, so that they never reach the process's handler. */
class NotificationAreaIcon::Connection
{
public:
    Connection (Display* opened, const IconPicture& iconPicture, std::string iconName, Callbacks iconCallbacks)
        : display (opened, XCloseDisplay),
          screen (DefaultScreen (opened)),
          root (RootWindow (opened, screen)),
          picture (iconPicture),
          name (std::move (iconName)),
          callbacks (std::move (iconCallbacks)),
          managerAnnouncement (XInternAtom (opened, "MANAGER", False)),
          traySelection (XInternAtom (opened, ("_NET_SYSTEM_TRAY_S" + std::to_string (screen)).c_str(), False)),
          trayOpcode (XInternAtom (opened, "_NET_SYSTEM_TRAY_OPCODE", False)),
          trayVisual (XInternAtom (opened, "_NET_SYSTEM_TRAY_VISUAL", False))
    {
        const X11ErrorTrap trap (opened);

        // A manager announces itself to every client that listens to the root window's structure.
        XSelectInput (display.get(), root, StructureNotifyMask);
        // The event loop may call back once more after this is gone (it takes the callbacks of every ready
        // descriptor before it calls the first): the callback holds only a weak token.
        juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display.get()),
                                                  [this, token = std::weak_ptr<bool> (alive)] (int)
                                                  {
                                                      if (! token.expired())
                                                          readEvents();
                                                  });
        followManager();
        readEvents();
    }

    ~Connection()
    {
        const X11ErrorTrap trap (display.get());
        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display.get()));
        icon = nullptr;

        // Closed here, in the trap: closing reads the errors of what was sent last.
        display = nullptr;
    }

    Connection (const Connection&) = delete;
    Connection& operator= (const Connection&) = delete;

    bool isDocked() const { return icon != nullptr; }

private:
    std::unique_ptr<Display, int (*) (Display*)> display;
    const int screen;
    const Window root;
    const IconPicture picture;
    const std::string name;
    const Callbacks callbacks;
    const Atom managerAnnouncement, traySelection, trayOpcode, trayVisual;
    Window manager = None;
    std::unique_ptr<TrayIconWindow> icon;

    // A callback may destroy the icon (and this connection): reading stops then.
    const std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    // Round trips read further events into the queue, where the descriptor no longer shows them: what is left
    // there after a batch is read on a later turn.
    NextLoopTurn continuation { [this] { readEvents(); } };

    /** Reads a batch of what has arrived; the icon window acts on what it took once nothing more is there (a
        burst of resizes is followed by one drawing). */
    void readEvents()
    {
        const X11ErrorTrap trap (display.get());
        const std::weak_ptr<bool> stillAlive = alive;

        for (int taken = 0; ! stillAlive.expired() && XPending (display.get()) > 0; ++taken)
        {
            if (taken == eventsPerTurn)
            {
                continuation.request();
                return;
            }

            XEvent event;
            XNextEvent (display.get(), &event);
            take (event);

            if (! stillAlive.expired() && icon != nullptr && XPending (display.get()) == 0)
                icon->update();
        }
    }

    void take (const XEvent& event)
    {
        if (event.type == ClientMessage && event.xclient.window == root && event.xclient.message_type == managerAnnouncement
            && Atom (event.xclient.data.l[1]) == traySelection)
        {
            followManager();
        }
        else if (event.type == DestroyNotify && ! event.xdestroywindow.send_event && event.xdestroywindow.window == manager
                 && manager != None)
        {
            letTheIconGo();
        }
        else if (icon != nullptr && event.xany.window == icon->getId())
        {
            const std::weak_ptr<bool> stillAlive = alive;
            icon->handle (event, callbacks);

            if (! stillAlive.expired() && icon != nullptr && icon->isLost())
                letTheIconGo();
        }
    }

    /** The host ended, or let the icon go while it keeps its tray: the icon waits unseen for the next
        announcement of a tray, also one from this host. Not docked again at once: a host that lets an icon go
        while it runs means it, and docking again would start a tug of war with it. */
    void letTheIconGo()
    {
        manager = None;
        icon = nullptr;
        callPointerExit();
    }

    /** Docks a new icon window in the tray manager that owns the screen's selection now, if that is not the one
        that has the icon already. */
    void followManager()
    {
        // Held still while the owner is asked for, so that it cannot end before it is watched.
        XGrabServer (display.get());
        const auto owner = XGetSelectionOwner (display.get(), traySelection);
        std::optional<XVisualInfo> visual;

        if (owner != None && owner != manager)
        {
            XSelectInput (display.get(), owner, StructureNotifyMask);
            visual = visualAskedBy (owner);
        }

        XUngrabServer (display.get());
        XFlush (display.get());

        if (owner == manager)
            return;

        icon = nullptr;
        manager = owner;

        if (manager == None)
            return;

        icon = std::make_unique<TrayIconWindow> (display.get(), visual.value_or (defaultVisual()), picture, name);
        askToDock (icon->getId());
    }

    /** The visual a manager wants its icons to have (`_NET_SYSTEM_TRAY_VISUAL`), if it names one of the screen's
        TrueColor visuals. */
    std::optional<XVisualInfo> visualAskedBy (Window owner) const
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::optional<VisualID> asked;

        if (XGetWindowProperty (display.get(), owner, trayVisual, 0, 1, False, XA_VISUALID, &type, &format, &count,
                                &remaining, &data) == Success
            && type == XA_VISUALID && format == 32 && count == 1)
            asked = VisualID (*reinterpret_cast<const unsigned long*> (data));

        if (data != nullptr)
            XFree (data);

        if (! asked.has_value())
            return std::nullopt;

        XVisualInfo wanted {};
        wanted.visualid = *asked;
        wanted.screen = screen;
        wanted.c_class = TrueColor;
        int found = 0;
        auto* matches = XGetVisualInfo (display.get(), VisualIDMask | VisualScreenMask | VisualClassMask, &wanted, &found);

        if (matches == nullptr)
            return std::nullopt;

        const auto visual = *matches;
        XFree (matches);
        return visual;
    }

    XVisualInfo defaultVisual() const
    {
        XVisualInfo wanted {};
        wanted.visualid = XVisualIDFromVisual (DefaultVisual (display.get(), screen));
        wanted.screen = screen;
        int found = 0;
        auto* matches = XGetVisualInfo (display.get(), VisualIDMask | VisualScreenMask, &wanted, &found);
        const auto visual = *matches;
        XFree (matches);
        return visual;
    }

    void askToDock (Window window) const
    {
        XEvent request {};
        request.xclient.type = ClientMessage;
        request.xclient.window = manager;
        request.xclient.message_type = trayOpcode;
        request.xclient.format = 32;
        request.xclient.data.l[0] = CurrentTime;
        request.xclient.data.l[1] = systemTrayRequestDock;
        request.xclient.data.l[2] = long (window);
        XSendEvent (display.get(), manager, False, NoEventMask, &request);
        XFlush (display.get());
    }

    void callPointerExit() const
    {
        if (callbacks.onPointerExit != nullptr)
            callbacks.onPointerExit();
    }
};

NotificationAreaIcon::NotificationAreaIcon (const IconPicture& picture, const std::string& name, Callbacks callbacks)
{
    if (auto* opened = XOpenDisplay (nullptr))
        connection = std::make_unique<Connection> (opened, picture, name, std::move (callbacks));
}

NotificationAreaIcon::~NotificationAreaIcon() = default;

bool NotificationAreaIcon::isDocked() const
{
    return connection != nullptr && connection->isDocked();
}
} // namespace tessary::platform
