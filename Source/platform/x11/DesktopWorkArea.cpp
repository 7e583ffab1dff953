#include "platform/x11/DesktopWorkArea.h"

#include "platform/x11/DisplayQuestions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace tessary::platform
{
namespace
{
// A work area per desktop; a few hundred desktops are plenty.
constexpr std::uint32_t mostWorkAreaValues = 4 * 256;

// The room along each edge of the screen: left, right, top, bottom.
using EdgeRoom = std::array<std::int64_t, 4>;

struct Atoms
{
    xcb_atom_t workArea, currentDesktop, partialStrut, strut;
};

std::optional<DesktopRectangle> publishedWorkArea (const DisplayQuestions& display, const Atoms& atoms)
{
    if (atoms.workArea == XCB_ATOM_NONE)
        return std::nullopt;

    const auto askedAreas = display.askForCardinals (display.getRoot(), atoms.workArea, mostWorkAreaValues);
    const auto askedCurrent = display.askForCardinals (display.getRoot(), atoms.currentDesktop, 1);
    const auto areas = display.cardinalsIn (askedAreas);
    const auto current = display.cardinalsIn (askedCurrent);
    const std::size_t desktop = current.size() == 1 ? current[0] : 0;

    if (desktop >= areas.size() / 4)
        return std::nullopt;

    const auto* area = &areas[4 * desktop];
    return DesktopRectangle { std::int32_t (area[0]), std::int32_t (area[1]), std::int32_t (area[2]), std::int32_t (area[3]) };
}

/** What a window reserves along the edges of the screen (its strut, of which the partial form begins with the same
    four sizes), and whether it is shown: asked of many windows at once, then answered one by one. Each is to be
    answered once: XCB keeps an answer until it is taken. */
class StrutQuestion
{
public:
    StrutQuestion (const DisplayQuestions& display, const Atoms& atoms, xcb_window_t window)
        : attributes (xcb_get_window_attributes (display.getConnection(), window)),
          partialStrut (display.askForCardinals (window, atoms.partialStrut, partialStrutValues)),
          strut (display.askForCardinals (window, atoms.strut, 4))
    {
    }

    /** Adds what the window reserves while it is shown to `room`; whether it is shown. */
    bool addTo (const DisplayQuestions& display, EdgeRoom& room) const
    {
        const auto shown = display.answerTo (attributes, xcb_get_window_attributes_reply);
        auto reserved = display.cardinalsIn (partialStrut);
        const auto older = display.cardinalsIn (strut);

        if (reserved.size() < 4)
            reserved = older;

        const bool viewable = shown != nullptr && shown->map_state == XCB_MAP_STATE_VIEWABLE;

        if (viewable && reserved.size() >= 4)
            for (std::size_t edge = 0; edge < room.size(); ++edge)
                room[edge] = std::max (room[edge], std::int64_t (reserved[edge]));

        return viewable;
    }

private:
    // The four sizes, and where along each edge the room lies.
    static constexpr std::uint32_t partialStrutValues = 12;

    const xcb_get_window_attributes_cookie_t attributes;
    const xcb_get_property_cookie_t partialStrut, strut;
};

std::vector<xcb_window_t> childrenIn (const DisplayQuestions& display, xcb_query_tree_cookie_t asked)
{
    const auto tree = display.answerTo (asked, xcb_query_tree_reply);
    if (tree == nullptr)
        return {};

    const auto* children = xcb_query_tree_children (tree.get());
    return { children, children + xcb_query_tree_children_length (tree.get()) };
}

/** The screen less the room that its shown panels reserve along its edges, reckoned as window managers reckon
    their work area; none when no panel reserves any.

    A panel's strut is on its top-level window: a child of the root, or where a window manager frames it, a
    child of its frame. Those two levels are read, and nothing inside the windows of the applications, in three
    round trips however many windows there are. A window that goes meanwhile has no answer, and reserves
    nothing. */
std::optional<DesktopRectangle> roomOffThePanels (const DisplayQuestions& display, const Atoms& atoms)
{
    // No window has reserved room while nobody has named a strut.
    if (atoms.partialStrut == XCB_ATOM_NONE && atoms.strut == XCB_ATOM_NONE)
        return std::nullopt;

    auto* const connection = display.getConnection();
    const auto askedScreen = xcb_get_geometry (connection, display.getRoot());
    const auto topLevels = childrenIn (display, xcb_query_tree (connection, display.getRoot()));
    const auto screen = display.answerTo (askedScreen, xcb_get_geometry_reply);

    std::vector<StrutQuestion> struts;
    std::vector<xcb_query_tree_cookie_t> trees;
    for (const auto window : topLevels)
    {
        struts.emplace_back (display, atoms, window);
        trees.push_back (xcb_query_tree (connection, window));
    }

    EdgeRoom room {};
    std::vector<StrutQuestion> framed;
    for (std::size_t i = 0; i < struts.size(); ++i)
    {
        const bool shown = struts[i].addTo (display, room);

        // Taken whether wanted or not. A window inside a hidden one is hidden.
        const auto children = childrenIn (display, trees[i]);
        if (shown)
            for (const auto child : children)
                framed.emplace_back (display, atoms, child);
    }

    for (const auto& strut : framed)
        strut.addTo (display, room);

    if (screen == nullptr || room == EdgeRoom {})
        return std::nullopt;

    const auto [left, right, top, bottom] = room;
    return DesktopRectangle { int (left), int (top), int (screen->width - left - right), int (screen->height - top - bottom) };
}
} // namespace

std::optional<DesktopRectangle> getDesktopWorkArea()
{
    const auto display = DisplayQuestions::get();
    if (display == nullptr)
        return std::nullopt;

    const auto named = display->getAtoms ({ "_NET_WORKAREA", "_NET_CURRENT_DESKTOP", "_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT" }, true);
    const Atoms atoms { named[0], named[1], named[2], named[3] };

    // Tiling window managers publish none, and leave the panels' room to the windows they float.
    auto area = publishedWorkArea (*display, atoms);
    if (! area.has_value())
        area = roomOffThePanels (*display, atoms);

    if (! area.has_value() || area->width <= 0 || area->height <= 0)
        return std::nullopt;

    return area;
}
} // namespace tessary::platform
