#pragma once

#include "screens/browser/BrowserEngine.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

namespace tessary
{
class WebView2Component;

/** The running browser of a WebView2Component: a page engine of the application's own (BrowserEngine), whose
    window is embedded over the component, and the translation of the engine's page reports into the
    component's three callbacks.

    The engine's window is a window of another process laid over the application's window, and it covers
    whatever the screen draws there. Until the engine has drawn the first page asked for, that window would
    show an empty page: meanwhile it lies just above the application's window, clipped away whole but at its
    size, and it takes its place once that page has loaded and the engine has had pageDrawingMs to draw it (it
    reports a page loaded a moment before it has drawn it). A page that fails never brings it in, so the
    screen's own background and message show instead.

    An engine that ends by itself (it crashed) or stops answering (it hangs: it shows no window within
    startTimeoutMs, or answers no ping within the answer time-out) is reported as a failed navigation, with the status engineEndedStatus or
    engineSilentStatus; a hanging engine is ended. Nothing here waits for the engine.

    The callbacks are posted to the message thread, so that one may hide the component (and with it release
    this host) safely; a callback posted by a host that is gone by the time it runs is dropped.

    Destroying the host releases the browser: its window goes at once, and its process ends a moment later.
    Message thread. */
class WebView2Host : private juce::Timer
{
public:
    explicit WebView2Host (WebView2Component& owner);
    ~WebView2Host() override;

    WebView2Host (const WebView2Host&) = delete;
    WebView2Host& operator= (const WebView2Host&) = delete;

    void navigate (const juce::String& address);

    /** Follows the component's bounds (above the application's window until the page asked for is drawn). */
    void updateBounds();

    /** How long after reporting the page asked for loaded the engine is given to draw it: it draws a page a
        frame or two after it reports it, later on a busy machine. */
    static constexpr int pageDrawingMs = 250;

    /** The longest the engine may take to start and show its window, which a loaded machine slows down. */
    static constexpr int startTimeoutMs = 30000;

    /** The longest a running engine may take to answer a ping; it is asked once in every such span. */
    static constexpr int defaultAnswerTimeoutMs = 10000;

    /** The failure statuses of an engine that ended by itself, and of one that stopped answering. */
    static constexpr const char* engineEndedStatus = "engine-ended";
    static constexpr const char* engineSilentStatus = "engine-silent";

    /** The engine's process while one runs, else -1. */
    int getEngineProcessId() const noexcept;

    /** For tests: the answer time-out of hosts made from now on. */
    static void setAnswerTimeoutMs (int milliseconds) noexcept { answerTimeoutMs = milliseconds; }

private:
    WebView2Component& owner;
    std::unique_ptr<BrowserEngine> engine;
    std::unique_ptr<juce::XEmbedComponent> engineWindow;
    bool awaitingAnswer = true; // the engine's window, at first
    bool pageLoaded = false;
    bool pageDrawn = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    static inline int answerTimeoutMs = defaultAnswerTimeoutMs;

    void take (const EngineMessage& message);
    void embedWindow (std::string_view windowId);
    void pageFinished (const juce::String& address);
    void pageFailed (const juce::String& status);
    void engineStopped (const char* status);
    void timerCallback() override;
    void post (std::function<void (WebView2Component&)> call);
};
} // namespace tessary
