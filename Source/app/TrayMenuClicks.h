#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tessary
{
/** Takes the clicks on the items of a menu that the framework's menu lets drop.

    The framework's menu takes no button release in its first quarter second: it counts it as the end of the
    press that opened the menu. The tray icon opens its menu when the button is released, so no press is left to
    end, and a user quick enough to click an item in that time would see the click lost and the menu stay. While
    it exists, this watches the menu's window: a button pressed and released on the same item that the menu has
    not taken once the release has been handled is chosen here, as the menu would have chosen it.

    @code
    menu.showMenuAsync (options, callback);
    clicks = std::make_unique<TrayMenuClicks> (menu, *juce::Component::getCurrentlyModalComponent(),
                                               [this] (int itemId) { choose (itemId); });
    @endcode

    Message thread. */
class TrayMenuClicks : private juce::MouseListener
{
public:
    /** Watches `window`, the window showing `menu`; `choose` is called with the id of an item chosen here, after
        the menu has been closed. */
    TrayMenuClicks (const juce::PopupMenu& menu, juce::Component& window, std::function<void (int itemId)> choose);
    ~TrayMenuClicks() override;

    TrayMenuClicks (const TrayMenuClicks&) = delete;
    TrayMenuClicks& operator= (const TrayMenuClicks&) = delete;

private:
    juce::Array<int> itemIds; // in the order the window shows them
    juce::Component::SafePointer<juce::Component> window;
    std::function<void (int)> choose;
    int pressedItem = 0;
    const std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** The id of the item under the event's position, or 0 when it is not on an item of the window. */
    int itemAt (const juce::MouseEvent& event) const;

    /** Whether the window still shows the menu, waiting for a choice. */
    bool menuWaits() const;
};
} // namespace tessary
