/*
 * Keeps one shared X connection and turns questions on it into plain values. get() compares the
 * kept connection with what DISPLAY says now, and opens another when the name differs or the old
 * one has ended. Asking returns a cookie at once; cardinalsIn and getAtoms trade cookies for
 * answers, and a missing answer becomes an empty list or XCB_ATOM_NONE instead of a failure.
 */
#include "platform/x11/DisplayQuestions.h"

#include <poll.h>

#include <cstring>
#include <mutex>
#include <utility>

namespace tessary::platform
{
namespace
{
std::string nameOfTheDisplayInUse()
{
    const auto* named = std::getenv ("DISPLAY");
    return named != nullptr ? named : "";
}
} // namespace

std::shared_ptr<const DisplayQuestions> DisplayQuestions::get()
{
    static std::mutex lock;
    static std::shared_ptr<const DisplayQuestions> kept;

    const std::lock_guard guard (lock);
    const auto name = nameOfTheDisplayInUse();

    // A failed open leaves null here, so the next call tries again. Callers still holding the
    // replaced connection keep it alive until they let go.
    if (kept == nullptr || kept->name != name || kept->hasEnded())
        kept = open (name);

    return kept;
}

DisplayQuestions::DisplayQuestions (xcb_connection_t* opened, std::string displayName, xcb_window_t rootWindow)
    : connection (opened, xcb_disconnect), name (std::move (displayName)), root (rootWindow)
{
}

DisplayQuestions::~DisplayQuestions() = default;

std::shared_ptr<const DisplayQuestions> DisplayQuestions::open (const std::string& displayName)
{
    int screenNumber = 0;
    auto* opened = xcb_connect (displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);

    // XCB gives a connection in its error state where it cannot connect, to be freed all the same.
    if (xcb_connection_has_error (opened) != 0)
    {
        xcb_disconnect (opened);
        return nullptr;
    }

    auto screens = xcb_setup_roots_iterator (xcb_get_setup (opened));
    for (int skipped = 0; skipped < screenNumber && screens.rem > 0; ++skipped)
        xcb_screen_next (&screens);

    if (screens.rem == 0)
    {
        xcb_disconnect (opened);
        return nullptr;
    }

    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<const DisplayQuestions> (new DisplayQuestions (opened, displayName, screens.data->root));
}

bool DisplayQuestions::hasEnded() const
{
    if (xcb_connection_has_error (connection.get()) != 0)
        return true;

    // XCB learns that the server has closed its end only when it next reads; the socket tells at once.
    pollfd end { xcb_get_file_descriptor (connection.get()), POLLRDHUP, 0 };
    // A zero timeout only looks and never waits, which matters because get() holds its lock
    // meanwhile.
    return poll (&end, 1, 0) > 0 && (end.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

std::vector<xcb_atom_t> DisplayQuestions::getAtoms (std::initializer_list<const char*> names, bool existingOnly) const
{
    std::vector<xcb_intern_atom_cookie_t> asked;
    // Every question goes out before the first wait; waiting inside this loop would cost a round
    // trip per name.
    for (const auto* atomName : names)
        asked.push_back (xcb_intern_atom (connection.get(), existingOnly ? 1 : 0, std::uint16_t (std::strlen (atomName)), atomName));

    std::vector<xcb_atom_t> atoms;
    for (const auto& question : asked)
    {
        const auto answer = answerTo (question, xcb_intern_atom_reply);
        atoms.push_back (answer != nullptr ? answer->atom : xcb_atom_t (XCB_ATOM_NONE));
    }

    return atoms;
}

xcb_get_property_cookie_t DisplayQuestions::askForCardinals (xcb_window_t window, xcb_atom_t property, std::uint32_t longest) const
{
    return xcb_get_property (connection.get(), 0, window, property, XCB_ATOM_CARDINAL, 0, longest);
}

std::vector<std::uint32_t> DisplayQuestions::cardinalsIn (xcb_get_property_cookie_t asked) const
{
    const auto answer = answerTo (asked, xcb_get_property_reply);

    // Bytes left over mean the property is longer than was asked for; it is then refused whole,
    // not cut short.
    if (answer == nullptr || answer->type != XCB_ATOM_CARDINAL || answer->format != 32 || answer->bytes_after != 0)
        return {};

    const auto* values = static_cast<const std::uint32_t*> (xcb_get_property_value (answer.get()));
    // The length is in bytes: 16 of them make 4 values.
    return { values, values + xcb_get_property_value_length (answer.get()) / 4 };
}
} // namespace tessary::platform
