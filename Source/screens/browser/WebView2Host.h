#pragma once

#include "platform/InProcessPipe.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <optional>

namespace tessary
{
class WebView2Component;

/** The running browser of a WebView2Component: the engine's view, laid over the component, and the
    translation of the engine's page events into the component's three callbacks.

    The engine reports more than a page's own results: the blank page it starts with, and, after a failed
    navigation, a finished load of the address that failed. Those reach no callback. A failed page is
    replaced by an empty one, so that the engine's own error page never shows.

    The engine's view is a window of the engine's process laid over the application's window, and it covers
    whatever the screen draws there. Until the engine has drawn the page asked for, that window would show
    its toolkit's grey and then a blank white page: meanwhile it lies just above the application's window,
    clipped away whole but at its size, and it takes its place once that page has loaded and the engine has
    had pageDrawingMs to draw it (it reports a page loaded a moment before it has drawn it). A page that
    fails never brings it in, so the screen's own background and message show instead.

    The callbacks are posted to the message thread, so that one may hide the component (and with it release
    this host) safely; a callback posted by a host that is gone by the time it runs is dropped.

    Destroying the host releases the browser: the engine stops at once, and its process ends as soon as the
    browser has stopped handing its events over (a fraction of a second; see the reaper in the implementation).
    Message thread. */
class WebView2Host
{
public:
    explicit WebView2Host (WebView2Component& owner);
    ~WebView2Host();

    WebView2Host (const WebView2Host&) = delete;
    WebView2Host& operator= (const WebView2Host&) = delete;

    void navigate (const juce::String& address);

    /** Follows the component's bounds (above the application's window until the page asked for is drawn). */
    void updateBounds();

    /** How long after reporting the page asked for loaded the engine is given to draw it: it draws a page a
        frame or two after it reports it, later on a busy machine. */
    static constexpr int pageDrawingMs = 250;

    /** True when the engine reported `errorText` for a navigation that was cancelled, not one that failed. */
    static bool isCancellation (const juce::String& errorText);

private:
    class EngineView;

    WebView2Component& owner;
    std::unique_ptr<EngineView> engineView;
    std::optional<platform::InProcessPipe> handOverEnd; // tells the engine's event hand-over to end
    juce::String requestedAddress;
    bool navigationFailed = false;
    bool pageLoaded = false;
    bool pageDrawn = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    void pageStarting (const juce::String& address);
    void pageFinished (const juce::String& address);
    void pageFailed (const juce::String& errorText);
    void post (std::function<void (WebView2Component&)> call);
};
} // namespace tessary
