#pragma once

#include "platform/x11/WindowStateWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tessary
{
/** Follows whether a component is on the screen: it and its parents visible, in a window that is on the desktop
    and not minimised. Whichever way that changes (the component or its window hidden, the window taken off the
    desktop, minimised by its own button or by the window manager, and brought back), it says so, once per change.

    @code
    OnScreenWatch watch (area, [this] (bool onScreen) { tellThePage (onScreen); });
    @endcode

    Message thread. */
class OnScreenWatch : private juce::ComponentMovementWatcher
{
public:
    /** `onChange` gets the new state whenever it changes; it starts from the state of this moment. */
    OnScreenWatch (juce::Component& component, std::function<void (bool onScreen)> onChange);
    ~OnScreenWatch() override;

    bool isOnScreen() const noexcept { return onScreen; }

private:
    juce::Component& component;
    const std::function<void (bool)> onChange;
    std::unique_ptr<platform::WindowStateWatch> windowWatch;
    void* watchedWindow = nullptr;
    bool onScreen = false;

    void check();
    void followTheWindow();
    void componentMovedOrResized (bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;
};
} // namespace tessary
