#include "screens/browser/OnScreenWatch.h"

namespace tessary
{
OnScreenWatch::OnScreenWatch (juce::Component& componentToWatch, std::function<void (bool)> onChangeToUse)
    : juce::ComponentMovementWatcher (&componentToWatch), component (componentToWatch), onChange (std::move (onChangeToUse)),
      onScreen (componentToWatch.isShowing())
{
    followTheWindow();
}

OnScreenWatch::~OnScreenWatch() = default;

void OnScreenWatch::check()
{
    followTheWindow();

    // The framework counts a minimised window as not showing, but hears of a minimise only by chance: the window
    // manager's doings come through the window's own watch.
    if (const auto showing = component.isShowing(); showing != onScreen)
    {
        onScreen = showing;
        onChange (onScreen);
    }
}

void OnScreenWatch::followTheWindow()
{
    // A window hidden from the desktop loses its native window; a new one comes when it shows again.
    auto* peer = component.getPeer();
    auto* window = peer != nullptr ? peer->getNativeHandle() : nullptr;

    if (window == watchedWindow)
        return;

    watchedWindow = window;
    windowWatch = window != nullptr ? std::make_unique<platform::WindowStateWatch> (window, [this] { check(); }) : nullptr;
}

void OnScreenWatch::componentMovedOrResized (bool, bool)
{
}

void OnScreenWatch::componentPeerChanged()
{
    check();
}

void OnScreenWatch::componentVisibilityChanged()
{
    check();
}
} // namespace tessary
