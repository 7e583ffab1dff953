#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tessary
{
/*  Where the main window may lie whole: on a display, off the panels and docks that the desktop keeps along
    its edges, so that no panel covers the window's footer. The framework's user area of a display is its whole
    area on this system; the room the panels reserve comes from the desktop's work area. Message thread. */

/** The part of `display` that the window may cover, in the framework's logical pixels: its user area, within
    the desktop's work area when there is one. */
juce::Rectangle<int> getUsableArea (const juce::Displays::Display& display);

/** `userArea` within `workArea` where the two overlap; `userArea` itself without a work area or when the work
    area lies elsewhere (on another display). */
juce::Rectangle<int> usableAreaWithin (juce::Rectangle<int> userArea, std::optional<juce::Rectangle<int>> workArea);

/** The display whose whole area overlaps `bounds` most, the later one of the framework's list on equal overlap;
    none without displays. */
const juce::Displays::Display* findDisplayOverlappingMost (juce::Rectangle<int> bounds);
} // namespace tessary
