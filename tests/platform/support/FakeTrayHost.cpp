/*
 * Acts as a system tray: the constructor sets up a panel and claims the tray selection, and
 * serve() then takes queued dock requests and embeds each icon in a slot window. `slots` ties each
 * icon to its slot for the later calls that resize, repaint, release or destroy. Nothing runs in
 * the background, so a request waits until serve() is called. The calls that change windows end
 * with XSync, so their effect is in place when they return.
 */
#include "FakeTrayHost.h"

#include "DisplayConnection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace tessary::test
{
namespace
{
constexpr int panelX = 100;
constexpr int panelWidth = 400;
constexpr int panelHeight = 40;
constexpr int slotSpacing = 4;
constexpr int largestSide = 32767; // of a window
constexpr long requestDock = 0;
// The bit in the flags of `_XEMBED_INFO` by which an icon asks to be mapped.
constexpr long xembedMapped = 1;
} // namespace

class FakeTrayHost::Connection
{
public:
    Connection (const std::string& name, const Options& chosen)
        : display (DisplayConnection::open (name)), options (chosen)
    {
        const auto root = DefaultRootWindow (display.get());
        XSetWindowAttributes attributes {};
        // Drops the alpha byte: 0xff808080 becomes the pixel 0x808080. Override-redirect keeps a
        // window manager from moving or framing the panel.
        attributes.background_pixel = options.panelColour & 0xffffffu;
        attributes.override_redirect = True;
        panel = XCreateWindow (display, root, panelX, 0, panelWidth, panelHeight, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
        XSelectInput (display, panel, SubstructureNotifyMask);
        XMapWindow (display, panel);

        // Named before the selection is taken, so that a client that finds the tray's owner finds
        // the visual too.
        if (options.visualDepth != 0)
            nameVisual();

        // Ownership comes before the announcement, because clients that hear it look up the owner.
        XSetSelectionOwner (display, XInternAtom (display, "_NET_SYSTEM_TRAY_S0", False), panel, CurrentTime);
        announce();
    }

    /** The icons docked by this call. */
    std::vector<unsigned long> serve()
    {
        std::vector<unsigned long> newlyDocked;
        const auto opcode = XInternAtom (display, "_NET_SYSTEM_TRAY_OPCODE", False);

        // Empties the queue and drops events other than dock requests. XPending is asked anew each
        // time, so requests that arrive while dock() syncs are taken as well.
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);

            if (event.type == ClientMessage && event.xclient.window == panel && event.xclient.message_type == opcode
                && event.xclient.data.l[1] == requestDock)
            {
                const auto icon = Window (event.xclient.data.l[2]);
                dock (icon);
                newlyDocked.push_back (icon);
            }
        }

        return newlyDocked;
    }

    // Does nothing for an icon without a slot. Both sides must be positive, as X has no windows of
    // zero size.
    void resize (Window icon, int width, int height)
    {
        if (const auto slot = slots.find (icon); slot != slots.end())
        {
            const auto [x, y] = slot->second.origin;
            // The panel's size follows from this slot alone, never below 400 x 40. With the
            // default options the first slot starts at (4, 8), so 48 x 48 needs 4 + 48 + 4 = 56
            // across, which leaves 400, and 8 + 48 = 56 down, which becomes the height. Other
            // slots stay where they are.
            XResizeWindow (display, panel, unsigned (std::min (largestSide, std::max (panelWidth, x + width + slotSpacing))),
                           unsigned (std::min (largestSide, std::max (panelHeight, y + height))));
            XResizeWindow (display, slot->second.window, unsigned (width), unsigned (height));
            XResizeWindow (display, icon, unsigned (width), unsigned (height));
            XSync (display, False);
        }
    }

    void repaint (std::uint32_t colour)
    {
        // A new background shows only once the window is cleared. It is set before the slots are
        // cleared, as parent-relative slots take their colour from it.
        XSetWindowBackground (display, panel, colour & 0xffffffu);
        XClearWindow (display, panel);

        for (const auto& [icon, slot] : slots)
        {
            XClearWindow (display, slot.window);
            // Zero width and height reach to the window's far edges, and True sends the icon an
            // Expose so that it draws itself again.
            XClearArea (display, icon, 0, 0, 0, 0, True);
        }

        XSync (display, False);
    }

    // The save-set rescues icons only when the connection closes, so here they are destroyed with
    // the panel. `panel` keeps the old id, which getPanel() goes on returning.
    void removePanel()
    {
        XDestroyWindow (display, panel);
        slots.clear();
        XSync (display, False);
    }

    // Reaches the clients that watch the root window's structure, which is how icons waiting for a
    // tray learn of one.
    void announce()
    {
        const auto root = DefaultRootWindow (display.get());
        XEvent announcement {};
        announcement.xclient.type = ClientMessage;
        announcement.xclient.window = root;
        announcement.xclient.message_type = XInternAtom (display, "MANAGER", False);
        announcement.xclient.format = 32;
        announcement.xclient.data.l[0] = CurrentTime;
        announcement.xclient.data.l[1] = long (XInternAtom (display, "_NET_SYSTEM_TRAY_S0", False));
        announcement.xclient.data.l[2] = long (panel);
        XSendEvent (display, root, False, StructureNotifyMask, &announcement);
        XSync (display, False);
    }

    void destroySlotOf (Window icon)
    {
        if (const auto slot = slots.find (icon); slot != slots.end())
        {
            XDestroyWindow (display, slot->second.window);
            slots.erase (slot);
            XSync (display, False);
        }
    }

    void release (Window icon)
    {
        if (const auto slot = slots.find (icon); slot != slots.end())
        {
            // Unmapped first, since reparenting a mapped window maps it again at the root.
            XUnmapWindow (display, icon);
            // Must come before the slot is destroyed, or the icon would go with it.
            XReparentWindow (display, icon, DefaultRootWindow (display.get()), 0, 0);
            // A window left in the save-set would be mapped by the server when this connection
            // closes.
            XRemoveFromSaveSet (display, icon);
            XDestroyWindow (display, slot->second.window);
            slots.erase (slot);
            XSync (display, False);
        }
    }

    // Asks the server for the icon's present parent, because `slots` keeps its entry when an icon
    // leaves by itself. For an icon that no longer exists the query raises an X error, and gives 0
    // once the process's error handler has returned.
    bool holds (Window icon) const
    {
        const auto slot = slots.find (icon);
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        const bool known = XQueryTree (display, icon, &root, &parent, &children, &count) != 0;

        if (children != nullptr)
            XFree (children);

        return known && slot != slots.end() && parent == slot->second.window;
    }

    Window getPanel() const noexcept { return panel; }

private:
    const DisplayConnection display;
    const Options options;
    Window panel = None;

    struct Slot
    {
        Window window;
        std::pair<int, int> origin; // in the panel
    };

    // Keyed by the icon's window id, not the slot's.
    std::map<Window, Slot> slots;

    void nameVisual()
    {
        XVisualInfo wanted {};
        wanted.screen = DefaultScreen (display.get());
        wanted.depth = options.visualDepth;
        wanted.c_class = TrueColor;
        int found = 0;
        auto* visuals = XGetVisualInfo (display, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &found);

        // Null means that no visual matched. The throw leaves the constructor, and the `display`
        // member closes the connection.
        if (visuals == nullptr)
            throw std::runtime_error ("no TrueColor visual of depth " + std::to_string (options.visualDepth));

        const long id = long (visuals[0].visualid);
        XFree (visuals);
        XChangeProperty (display, panel, XInternAtom (display, "_NET_SYSTEM_TRAY_VISUAL", False), XA_VISUALID, 32,
                         PropModeReplace, reinterpret_cast<const unsigned char*> (&id), 1);
    }

    void dock (Window icon)
    {
        // Done before the reparenting, so that the icon returns to the root if this connection
        // closes, instead of being destroyed inside the slot.
        XAddToSaveSet (display, icon);

        const int index = int (slots.size());
        // By default, the third icon has index 2 and lands at x = 4 + 2 * 28 = 60, with y = (40 -
        // 24) / 2 = 8. A slot taller than the panel starts at 0, not above it.
        const int x = slotSpacing + index * (options.slotWidth + slotSpacing);
        const int y = std::max (0, (panelHeight - options.slotHeight) / 2);
        XSetWindowAttributes attributes {};
        attributes.background_pixmap = options.slotsWithoutBackground ? None : ParentRelative;
        const auto slot = XCreateWindow (display, panel, x, y, unsigned (options.slotWidth), unsigned (options.slotHeight), 0,
                                         CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap, &attributes);
        XMapWindow (display, slot);
        slots[icon] = { slot, { x, y } };

        // Moved and sized before it is mapped, so that a hidden icon first appears in its slot at
        // its final size.
        XReparentWindow (display, icon, slot, 0, 0);
        XResizeWindow (display, icon, unsigned (options.slotWidth), unsigned (options.slotHeight));

        if (asksToBeShown (icon))
            XMapWindow (display, icon);

        XSync (display, False);
    }

    bool asksToBeShown (Window icon) const
    {
        const auto info = XInternAtom (display, "_XEMBED_INFO", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        bool shown = false;

        // Xlib hands out 32-bit items as unsigned longs, hence the cast; the second one holds the
        // flags. A missing property, or one of another type, gives a count of 0, and the icon
        // stays unmapped.
        if (XGetWindowProperty (display, icon, info, 0, 2, False, info, &type, &format, &count, &remaining, &data) == Success
            && format == 32 && count == 2)
            shown = (reinterpret_cast<const unsigned long*> (data)[1] & xembedMapped) != 0;

        if (data != nullptr)
            XFree (data);

        return shown;
    }
};

FakeTrayHost::FakeTrayHost (const std::string& display, Options options)
    : connection (std::make_unique<Connection> (display, options))
{
}

FakeTrayHost::~FakeTrayHost() = default;

// `docked` only grows: releasing an icon or destroying its slot leaves its id in the list, so
// holds() is the call that tells whether it is still embedded.
void FakeTrayHost::serve()
{
    for (const auto window : connection->serve())
        docked.push_back (window);
}

bool FakeTrayHost::holds (unsigned long window) const
{
    return connection->holds (Window (window));
}

void FakeTrayHost::resize (unsigned long window, int width, int height)
{
    connection->resize (Window (window), width, height);
}

void FakeTrayHost::repaint (std::uint32_t colour)
{
    connection->repaint (colour);
}

void FakeTrayHost::announce()
{
    connection->announce();
}

void FakeTrayHost::destroySlotOf (unsigned long window)
{
    connection->destroySlotOf (Window (window));
}

void FakeTrayHost::release (unsigned long window)
{
    connection->release (Window (window));
}

void FakeTrayHost::removePanel()
{
    connection->removePanel();
}

unsigned long FakeTrayHost::getPanel() const noexcept
{
    return connection->getPanel();
}
} // namespace tessary::test
