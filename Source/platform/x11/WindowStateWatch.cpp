#include "platform/x11/WindowStateWatch.h"

#include "platform/loop/DescriptorWatch.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tessary::platform
{
namespace
{
// The window's own state as the window manager keeps it (ICCCM: normal or iconic), and the window manager's
// states of it (EWMH: hidden among them).
constexpr const char* stateNames[] = { "WM_STATE", "_NET_WM_STATE" };
} // namespace

class WindowStateWatch::Connection
{
public:
    Connection (xcb_window_t window, std::function<void()> onChangeToUse) : onChange (std::move (onChangeToUse))
    {
        if (xcb_connection_has_error (connection.get()) != 0)
            return;

        xcb_intern_atom_cookie_t asked[std::size (stateNames)];

        for (std::size_t i = 0; i < std::size (stateNames); ++i)
            asked[i] = xcb_intern_atom (connection.get(), 0, std::uint16_t (std::strlen (stateNames[i])), stateNames[i]);

        const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes (connection.get(), window, XCB_CW_EVENT_MASK, &events);

        for (std::size_t i = 0; i < std::size (stateNames); ++i)
            states[i] = takeAtom (asked[i]);

        xcb_flush (connection.get());
        watch = DescriptorWatch::start (xcb_get_file_descriptor (connection.get()), [this] { takeEvents(); });
    }

    ~Connection() { watch = nullptr; }

private:
    std::unique_ptr<xcb_connection_t, decltype (&xcb_disconnect)> connection { xcb_connect (nullptr, nullptr), xcb_disconnect };
    const std::function<void()> onChange;
    xcb_atom_t states[std::size (stateNames)] {};
    std::unique_ptr<DescriptorWatch> watch;

    /** The atom asked for; none where the answer failed. */
    xcb_atom_t takeAtom (xcb_intern_atom_cookie_t asked)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype (&std::free)> reply (
            xcb_intern_atom_reply (connection.get(), asked, nullptr), std::free);
        return reply != nullptr ? reply->atom : xcb_atom_t (XCB_ATOM_NONE);
    }

    bool isAState (xcb_atom_t atom) const
    {
        return std::find (std::begin (states), std::end (states), atom) != std::end (states) && atom != XCB_ATOM_NONE;
    }

    void takeEvents()
    {
        bool changed = false;

        // The answers to the questions above may have brought events along: every one is taken, queued or not.
        while (auto* event = xcb_poll_for_event (connection.get()))
        {
            switch (event->response_type & 0x7f)
            {
                case XCB_MAP_NOTIFY:
                case XCB_UNMAP_NOTIFY:
                case XCB_DESTROY_NOTIFY:
                    changed = true;
                    break;

                case XCB_PROPERTY_NOTIFY:
                    changed = changed || isAState (reinterpret_cast<xcb_property_notify_event_t*> (event)->atom);
                    break;

                default:
                    break;
            }

            std::free (event);
        }

        if (xcb_connection_has_error (connection.get()) != 0)
            watch = nullptr;

        // The caller may end this watch from the call: it runs from a copy.
        if (changed)
            if (const auto tell = onChange)
                tell();
    }
};

WindowStateWatch::WindowStateWatch (void* window, std::function<void()> onChange)
    : connection (std::make_unique<Connection> (static_cast<xcb_window_t> (reinterpret_cast<std::uintptr_t> (window)),
                                                std::move (onChange)))
{
}

WindowStateWatch::~WindowStateWatch() = default;
} // namespace tessary::platform
