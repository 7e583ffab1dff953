#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** Hands a mouse event of `source` unchanged to the same handler of its top-level component (the borderless
    main window), so that the window can be dragged by any part of it that does not take the press itself.
    A component that is its own top-level component forwards nothing. Message thread.

    @code
    void mouseDrag (const juce::MouseEvent& e) override { forwardToTopLevel (*this, &juce::Component::mouseDrag, e); }
    @endcode */
inline void forwardToTopLevel (juce::Component& source, void (juce::Component::*handler) (const juce::MouseEvent&),
                               const juce::MouseEvent& event)
{
    if (auto* topLevel = source.getTopLevelComponent(); topLevel != &source)
        (topLevel->*handler) (event);
}
} // namespace tessary
