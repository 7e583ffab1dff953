#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace tessary::platform
{
/** The application's own connection to the X display for its questions about windows (the work area, the room
    panels reserve, a window's frame and place, the pointer): made at the first question and kept.

    It speaks XCB, which hands an X error to whoever waits for the answer that the error replaces, and never to
    the process's error handler (the framework's, or Xlib's default, which ends the process): a window that goes
    while it is asked about yields no answer, and nothing else. Questions are sent together and their answers
    waited for together, so that asking about many windows costs one round trip.

    Each get() gives the connection to the display that DISPLAY names then. One to a display that has ended, or
    that DISPLAY no longer names, is let go and another made: a process may outlive its display, or be pointed
    at another (a test suite starts a display per test, and a new one may take an ended one's name).

    @code
    if (const auto display = DisplayQuestions::get())
    {
        const auto asked = display->askForCardinals (display->getRoot(), atom, 4);
        const auto values = display->cardinalsIn (asked);
    }
    @endcode

    Any thread: a connection may be asked on several threads at once, and it stays open while anyone holds it. */
class DisplayQuestions
{
public:
    /** The connection to the display that DISPLAY names now; none where there is none, or it refuses. */
    static std::shared_ptr<const DisplayQuestions> get();

    ~DisplayQuestions();

    DisplayQuestions (const DisplayQuestions&) = delete;
    DisplayQuestions& operator= (const DisplayQuestions&) = delete;

    xcb_connection_t* getConnection() const noexcept { return connection.get(); }

    /** The root window of the display's default screen. */
    xcb_window_t getRoot() const noexcept { return root; }

    /** An answer as XCB gives it, freed with it. */
    template <typename Reply>
    using Answer = std::unique_ptr<Reply, decltype (&std::free)>;

    /** Waits for the answer to a question sent as `asked`, taken by XCB's `take` for that kind of question; none
        where an X error answered it (a window gone) or the display has ended. */
    template <typename Reply, typename Cookie>
    Answer<Reply> answerTo (Cookie asked, Reply* (*take) (xcb_connection_t*, Cookie, xcb_generic_error_t**)) const
    {
        xcb_generic_error_t* error = nullptr;
        Answer<Reply> answer (take (connection.get(), asked, &error), std::free);
        std::free (error);
        return answer;
    }

    /** The atoms of `names`, in order; where `existingOnly`, XCB_ATOM_NONE for a name that nobody has made an atom
        of yet. One round trip. */
    std::vector<xcb_atom_t> getAtoms (std::initializer_list<const char*> names, bool existingOnly) const;

    /** Asks for the first `longest` values of `window`'s `property`, as 32-bit CARDINALs. */
    xcb_get_property_cookie_t askForCardinals (xcb_window_t window, xcb_atom_t property, std::uint32_t longest) const;

    /** The values asked for by askForCardinals; none where the window or the property is not there, the property
        is not 32-bit CARDINALs, or it holds more values than were asked for. */
    std::vector<std::uint32_t> cardinalsIn (xcb_get_property_cookie_t asked) const;

private:
    DisplayQuestions (xcb_connection_t* opened, std::string displayName, xcb_window_t rootWindow);

    const std::unique_ptr<xcb_connection_t, decltype (&xcb_disconnect)> connection;
    const std::string name;
    const xcb_window_t root;

    static std::shared_ptr<const DisplayQuestions> open (const std::string& displayName);
    bool hasEnded() const;
};
} // namespace tessary::platform
