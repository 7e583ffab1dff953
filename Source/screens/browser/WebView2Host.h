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
    component's callbacks.

    The engine's window is a window of another process laid over the application's window, and it covers
    whatever the screen draws there. Until the engine has drawn the first page asked for, that window would
    show an empty page: meanwhile it lies just above the application's window, clipped away whole but at its
    size, and it takes its place once the engine reports that page drawn. A page that fails never brings it
    in, so the screen's own background and message show instead.

    While the component is not showing (its window is hidden from the desktop) the engine is told so, and its
    page sleeps as a hidden browser tab does until the window shows again. An address that a click on the
    page asks to open outside it (a download, a mail address, a new window) goes to the component's
    onOpenOutside when it is a web or mail address.

    An engine that ends by itself (it crashed) or stops answering (it hangs: it shows no window within
    startTimeoutMs, or answers no ping within the answer time-out) is reported as a failed navigation, with the status engineEndedStatus or
    engineSilentStatus; a hanging engine is ended. Nothing here waits for the engine.

    The callbacks are posted to the message thread, so that one may hide the component (and with it release
    this host) safely; a callback posted by a host that is gone by the time it runs is dropped.

    Destroying the host releases the browser: its window goes at once, and its process ends a moment later.
    Message thread. */
class WebView2Host : private juce::Timer, private juce::ComponentMovementWatcher
{
public:
    explicit WebView2Host (WebView2Component& owner);
    ~WebView2Host() override;

    WebView2Host (const WebView2Host&) = delete;
    WebView2Host& operator= (const WebView2Host&) = delete;

    void navigate (const juce::String& address);

    /** Follows the component's bounds (above the application's window until the page asked for is drawn). */
    void updateBounds();

    /** The longest the engine may take to start and show its window, which a loaded machine slows down. */
    static constexpr int startTimeoutMs = 30000;

    /** The longest a running engine may take to answer a ping; it is asked once in every such span. */
    static constexpr int defaultAnswerTimeoutMs = 10000;

    /** The failure statuses of an engine that ended by itself, and of one that stopped answering. */
    static constexpr const char* engineEndedStatus = "engine-ended";
    static constexpr const char* engineSilentStatus = "engine-silent";

    /** The memory of the page's renderer, in megabytes, beyond which the engine ends it (the page fails). */
    static constexpr unsigned int defaultMemoryLimitMB = 1024;

    /** The engine's process while one runs, else -1. */
    int getEngineProcessId() const noexcept;

    /** True once the first page asked for is drawn and the engine's window lies over the component. */
    bool isPageShown() const noexcept { return pageDrawn; }

    /** For tests: the answer time-out of hosts made from now on. */
    static void setAnswerTimeoutMs (int milliseconds) noexcept { answerTimeoutMs = milliseconds; }

    /** For tests: the renderer's memory limit of hosts made from now on. */
    static void setMemoryLimitMB (unsigned int megabytes) noexcept { memoryLimitMB = megabytes; }

private:
    WebView2Component& owner;
    std::unique_ptr<BrowserEngine> engine;
    std::unique_ptr<juce::XEmbedComponent> engineWindow;
    bool awaitingAnswer = true; // the engine's window, at first
    bool pageLoaded = false;
    bool pageDrawn = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    static inline int answerTimeoutMs = defaultAnswerTimeoutMs;
    static inline unsigned int memoryLimitMB = defaultMemoryLimitMB;

    void take (const EngineMessage& message);
    void embedWindow (std::string_view windowId);
    void pageFinished (const juce::String& address);
    void pageDrawnOnce();
    void openOutside (const juce::String& address);
    void pageFailed (const juce::String& status);
    void engineStopped (const char* status);
    void timerCallback() override;
    void componentMovedOrResized (bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;
    void post (std::function<void (WebView2Component&)> call);
};
} // namespace tessary
