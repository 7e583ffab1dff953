/*
 * Plays one X client that owns a selection and another that asks for it. hold() takes the
 * selection on the caller's thread, then hands its connection to a thread that answers requests
 * until another client takes the selection or the destructor sets `stopping`. hasOwner() and
 * text() open a connection of their own for each call, so they don't share the thread's connection
 * and can also query a text held by this same object.
 */
#include "DesktopSelection.h"

#include "DisplayConnection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <utility>

#include <poll.h>

namespace tessary::test
{
namespace
{
constexpr auto answerLimit = std::chrono::seconds (10);
constexpr int pollMs = 50;

/** Waits until `display` has an event or `pollMs` passed; true when it has one. */
bool waitForEvent (Display* display)
{
    // Events already read into Xlib's queue leave nothing on the socket, so polling first could
    // wait the full 50 ms with an event at hand. XPending also flushes the requests still
    // buffered.
    if (XPending (display) > 0)
        return true;

    pollfd descriptor { ConnectionNumber (display), POLLIN, 0 };
    // Readable bytes may be something other than an event; asking XPending again keeps the
    // caller's XNextEvent from blocking.
    return poll (&descriptor, 1, pollMs) > 0 && XPending (display) > 0;
}

/** Answers `request` with `text` as UTF-8 (or the list of targets it gives), as a selection's holder does. */
void answer (Display* display, const XSelectionRequestEvent& request, const std::string& text)
{
    const Atom utf8 = XInternAtom (display, "UTF8_STRING", False);
    const Atom targets = XInternAtom (display, "TARGETS", False);
    XSelectionEvent reply {};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // Older clients may leave the property as None; the convention is then to store the answer
    // under the target's name.
    reply.property = request.property != None ? request.property : request.target;

    if (request.target == targets)
    {
        const Atom offered[] = { targets, utf8, XA_STRING };
        XChangeProperty (display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (offered), 3);
    }
    else if (request.target == utf8 || request.target == XA_STRING)
    {
        XChangeProperty (display, request.requestor, reply.property, request.target, 8, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (text.data()), int (text.size()));
    }
    else
    {
        // A None property in the reply tells the requestor that its target was refused.
        reply.property = None;
    }

    XSendEvent (display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*> (&reply));
    XFlush (display);
}
/** The text that a holder put into `property` of `window`, if it gave one. */
std::optional<std::string> readAnswer (Display* display, Window window, Atom property)
{
    // None means a refusal, or the server's own reply when nobody holds the selection, so text()
    // needn't wait out its limit.
    if (property == None)
        return std::nullopt;

    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    // Reads at most 1 << 20 units of four bytes, 4 MiB, and deletes the property once read whole.
    // Xlib returns data even for a property of zero length, so an empty text gives an empty
    // string, not nullopt.
    if (XGetWindowProperty (display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &left,
                            &data) != Success || data == nullptr)
        return std::nullopt;

    std::string text (reinterpret_cast<const char*> (data), count);
    XFree (data);
    return text;
}
} // namespace

DesktopSelection::DesktopSelection (std::string displayToUse, std::string selectionToUse)
    : display (std::move (displayToUse)), selection (std::move (selectionToUse))
{
}

DesktopSelection::~DesktopSelection()
{
    // Set before the join: the thread sees it after at most one wait of about 50 ms. Without
    // hold() there is no thread, and join() would throw.
    stopping = true;

    if (holder.joinable())
        holder.join();
}

void DesktopSelection::hold (std::string text)
{
    // Opened here rather than in the thread, so that a missing display throws to the caller.
    auto connection = DisplayConnection::open (display);
    const Atom name = XInternAtom (connection, selection.c_str(), False);
    const Window window = XCreateSimpleWindow (connection, DefaultRootWindow (connection.get()), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner (connection, name, window, CurrentTime);
    // Taking a selection brings no reply; asking for the owner does, so isHeld() is already right
    // when hold() returns.
    held = XGetSelectionOwner (connection, name) == window;

    // From here on only the thread uses this connection. A second hold() would assign over a
    // joinable std::thread, which ends the process.
    holder = std::thread ([this, connection = std::move (connection), text = std::move (text)]
                          {
                              while (held && ! stopping)
                              {
                                  if (! waitForEvent (connection))
                                      continue;

                                  XEvent event;
                                  XNextEvent (connection, &event);
                                  if (event.type == SelectionClear)
                                      held = false;
                                  else if (event.type == SelectionRequest)
                                      answer (connection, event.xselectionrequest, text);
                              }
                          });
}

bool DesktopSelection::hasOwner() const
{
    const auto connection = DisplayConnection::open (display);
    return XGetSelectionOwner (connection, XInternAtom (connection, selection.c_str(), False)) != None;
}

std::optional<std::string> DesktopSelection::text() const
{
    const auto connection = DisplayConnection::open (display);
    const Atom name = XInternAtom (connection, selection.c_str(), False);
    const Atom property = XInternAtom (connection, "TESSARY_TEST_SELECTION", False);
    const Window window = XCreateSimpleWindow (connection, DefaultRootWindow (connection.get()), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection (connection, name, XInternAtom (connection, "UTF8_STRING", False), property, window, CurrentTime);
    XFlush (connection);

    // A steady clock keeps the limit true when the system time changes; the last wait may overrun
    // it by about 50 ms.
    for (const auto deadline = std::chrono::steady_clock::now() + answerLimit; std::chrono::steady_clock::now() < deadline;)
    {
        if (! waitForEvent (connection))
            continue;

        XEvent event;
        XNextEvent (connection, &event);
        if (event.type == SelectionNotify)
            return readAnswer (connection, window, event.xselection.property);
    }

    return std::nullopt;
}
} // namespace tessary::test
