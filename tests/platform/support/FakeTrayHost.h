#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessary::test
{
/** A system-tray host of the test's own on a display (see VirtualDisplay), doing what a host does by the
    freedesktop System Tray and XEmbed protocols, one step at a time and only when asked (`serve`):

    - it makes a panel window at the top of the screen, in `panelColour`, and takes the screen's tray
      selection, naming the visual that icons should use (`_NET_SYSTEM_TRAY_VISUAL`), and announces itself on
      the root window (`MANAGER`);
    - for each dock request it adds the icon to its save-set, reparents it into a slot of its own in the panel,
      sizes it to the slot and maps it when the icon's `_XEMBED_INFO` asks to be shown.

    Destroying it closes its connection, as a host that crashes does: the server destroys its windows and puts
    the icons back at the root.

    @code
    FakeTrayHost host (display.getName(), {});
    ASSERT_TRUE (dispatchUntil ([&] { host.serve(); return host.getDockedWindows().size() == 1; }));
    @endcode
*/
class FakeTrayHost
{
public:
    struct Options
    {
        /** The depth of the visual that icons should use; 0 names none (icons take the default visual). */
        int visualDepth = 24;
        /** The panel's colour; the slots show it through their parent-relative background. */
        std::uint32_t panelColour = 0xff808080;
        /** Where the slots have no background at all (None): the server never paints them, and what shows in
            them is what was on the screen when they were mapped. */
        bool slotsWithoutBackground = false;
        int slotWidth = 24;
        int slotHeight = 24;
    };

    FakeTrayHost (const std::string& display, Options options);
    ~FakeTrayHost();

    FakeTrayHost (const FakeTrayHost&) = delete;
    FakeTrayHost& operator= (const FakeTrayHost&) = delete;

    /** Takes every request that has arrived. */
    void serve();

    /** Whether the docked window `window` is in its slot now. */
    bool holds (unsigned long window) const;

    /** The windows docked so far, as their ids. */
    const std::vector<unsigned long>& getDockedWindows() const noexcept { return docked; }

    /** Resizes the slot of the docked window `window`, and the window with it, as a host that changes its icon
        size does; the panel grows to hold it. */
    void resize (unsigned long window, int width, int height);

    /** Paints the panel anew in `colour` and has its slots and icons cleared with exposures, as a panel does
        whose background changes after it has embedded its icons. */
    void repaint (std::uint32_t colour);

    /** Announces the tray once more (`MANAGER`), as a host does that has set its tray up anew. */
    void announce();

    /** Destroys the slot of the docked window `window`, and the window with it, while the tray stays. */
    void destroySlotOf (unsigned long window);

    /** Ends the embedding of the docked window `window` by the XEmbed protocol: unmaps it and puts it back at
        the root, while the tray stays. */
    void release (unsigned long window);

    /** Destroys the panel at once, with its slots and the icons in them, while the connection stays: the tray
        selection is nobody's from then on. */
    void removePanel();

    /** The panel's window id. */
    unsigned long getPanel() const noexcept;

private:
    class Connection;
    std::unique_ptr<Connection> connection;
    std::vector<unsigned long> docked;
};
} // namespace tessary::test
