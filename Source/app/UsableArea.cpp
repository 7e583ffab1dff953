/*
 * Finds the room a window has on a display by converting the desktop's work area to logical pixels
 * and cutting it to the display's user area.
 */
#include "app/UsableArea.h"

#include "platform/x11/DesktopWorkArea.h"

namespace tessary
{
juce::Rectangle<int> getUsableArea (const juce::Displays::Display& display)
{
    std::optional<juce::Rectangle<int>> workArea;

    if (const auto published = platform::getDesktopWorkArea())
    {
        // Published in the root window's pixels; the framework places windows in its scaled ones.
        const juce::Rectangle<int> physical { published->x, published->y, published->width, published->height };
        // Passing the display fixes whose scale the conversion uses, even where the work area
        // spans several.
        workArea = juce::Desktop::getInstance().getDisplays().physicalToLogical (physical, &display);
    }

    return usableAreaWithin (display.userArea, workArea);
}

juce::Rectangle<int> usableAreaWithin (juce::Rectangle<int> userArea, std::optional<juce::Rectangle<int>> workArea)
{
    if (! workArea.has_value())
        return userArea;

    const auto inside = userArea.getIntersection (*workArea);
    // A user area of 1920x1080 at 0,0 and a work area starting at x = 1920 share nothing, so the
    // whole user area is returned.
    return inside.isEmpty() ? userArea : inside;
}

const juce::Displays::Display* findDisplayOverlappingMost (juce::Rectangle<int> bounds)
{
    const juce::Displays::Display* best = nullptr;
    // Starts below zero so that bounds lying off every display, with overlap 0, still get one.
    int bestOverlap = -1;

    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        const auto overlap = display.totalArea.getIntersection (bounds);
        const int area = overlap.getWidth() * overlap.getHeight();

        if (area >= bestOverlap)
        {
            bestOverlap = area;
            best = &display;
        }
    }

    return best;
}
} // namespace tessary
