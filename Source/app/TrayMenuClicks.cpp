#include "app/TrayMenuClicks.h"

#include <utility>

namespace tessary
{
TrayMenuClicks::TrayMenuClicks (const juce::PopupMenu& menu, juce::Component& menuWindow, std::function<void (int)> onChoice)
    : window (&menuWindow), choose (std::move (onChoice))
{
    // The window holds one item component per item, in the menu's order.
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        itemIds.add (items.getItem().itemID);

    juce::Desktop::getInstance().addGlobalMouseListener (this);
}

TrayMenuClicks::~TrayMenuClicks()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

void TrayMenuClicks::mouseDown (const juce::MouseEvent& event)
{
    pressedItem = itemAt (event);
}

void TrayMenuClicks::mouseUp (const juce::MouseEvent& event)
{
    const auto released = std::exchange (pressedItem, 0);

    if (released == 0 || itemAt (event) != released)
        return;

    // The menu has handled the release by the time a posted call runs: it has closed if it took it.
    juce::MessageManager::callAsync ([this, released, stillAlive = std::weak_ptr<bool> (alive)]
    {
        if (stillAlive.expired() || ! menuWaits())
            return;

        // Closing the menu may end this watch.
        const auto chosen = choose;
        juce::PopupMenu::dismissAllActiveMenus();
        chosen (released);
    });
}

int TrayMenuClicks::itemAt (const juce::MouseEvent& event) const
{
    if (window == nullptr)
        return 0;

    // The event's component is the one pressed; the release counts where the pointer is.
    auto* under = window->getComponentAt (window->getLocalPoint (nullptr, event.getScreenPosition().roundToInt()));
    const auto index = under != nullptr && under != window.getComponent() ? window->getIndexOfChildComponent (under) : -1;
    return index >= 0 ? itemIds[index] : 0;
}

bool TrayMenuClicks::menuWaits() const
{
    return window != nullptr && window->isShowing() && window->isCurrentlyModal (false);
}
} // namespace tessary
