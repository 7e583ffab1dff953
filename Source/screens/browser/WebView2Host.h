#pragma once

#include "screens/browser/EngineProcess.h"
#include "screens/browser/OnScreenWatch.h"
#include "screens/browser/PreparedEngine.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>
#include <vector>

namespace tessary
{
/** The running browser of a WebView2Component: a page engine of the application's own, run through its
    EngineProcess, whose window is embedded over an area of the application's window, and the translation of the
    engine's page reports into the owner's Reports.

    The engine's window is a window of another process laid over the application's window, and it covers
    whatever the screen draws there: what the screen lays over the page (setAreasAbove) pushes the page below
    it. Until the engine has drawn the first page asked for, that window would show an empty page: meanwhile it
    lies just above the application's window, clipped away whole but at its size, and it takes its place once
    the engine reports that page drawn. A page that fails never brings it in, so the screen's own background and
    message show instead.

    While the area is off the screen (hidden, or its window hidden from the desktop or minimised, whichever way:
    see OnScreenWatch) the engine is told so, and its page sleeps as a hidden browser tab does until the area is
    back on the screen. An address that a click on the page asks to open outside it (a download, a mail address,
    a new window) goes to Reports::openOutside when it is a web or mail address.

    An engine that ends by itself (it crashed) or stops answering (it hangs: it shows no window within
    startTimeoutMs, or answers no ping within the answer time-out) is reported as a failed navigation, with the status engineEndedStatus or
    engineSilentStatus; a hanging engine is ended. Nothing here waits for the engine.

    The reports are posted to the message thread, so that one may release this host safely; a report posted by
    a host that is gone by the time it runs is dropped.

    Destroying the host releases the browser: its window goes at once, and its process ends a moment later.
    Message thread. */
class WebView2Host : private juce::Timer, private juce::ComponentMovementWatcher
{
public:
    /** What the host tells its owner; none may be empty. */
    struct Reports
    {
        std::function<void()> navigationStarting;
        std::function<void (const juce::String& address)> pageLoaded;
        std::function<void (const juce::String& status)> navigationFailed; ///< see EngineMessage for the statuses
        std::function<void (const juce::String& address)> openOutside;
    };

    /** Runs an engine with its profile in `profileFolder` (none: the engine's own place), that names itself
        `userAgent` to pages, and whose window is laid over `area` and follows it: the PreparedEngine that waits
        with these settings, else one started now. */
    WebView2Host (juce::Component& area, const juce::String& profileFolder, const juce::String& userAgent,
                  Reports reports);
    ~WebView2Host() override;

    WebView2Host (const WebView2Host&) = delete;
    WebView2Host& operator= (const WebView2Host&) = delete;

    void navigate (const juce::String& address);

    /** Follows the area's bounds (above the application's window until the page asked for is drawn). */
    void updateBounds();

    /** Leaves `areas` (in the area's coordinates, where something of the screen lies over the page: a message)
        to the application's window, which the engine's window would cover: while any of them lies over the area,
        the drawn page shows below the lowest, on the rest of the area. */
    void setAreasAbove (std::vector<juce::Rectangle<int>> areas);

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

    /** True once the first page asked for is drawn and the engine's window lies over the area. */
    bool isPageShown() const noexcept { return pageDrawn; }

    /** For tests: the answer time-out of hosts made from now on. */
    static void setAnswerTimeoutMs (int milliseconds) noexcept { answerTimeoutMs = milliseconds; }

    /** For tests: the renderer's memory limit of hosts made from now on. */
    static void setMemoryLimitMB (unsigned int megabytes) noexcept { memoryLimitMB = megabytes; }

    /** The renderer's memory limit of hosts made now. */
    static unsigned int getMemoryLimitMB() noexcept { return memoryLimitMB; }

private:
    juce::Component& area;
    const Reports reports;
    std::unique_ptr<EngineProcess> engine;
    std::unique_ptr<juce::XEmbedComponent> engineWindow;
    bool awaitingAnswer = true; // the engine's window, at first
    bool pageLoaded = false;
    bool pageDrawn = false;
    std::vector<juce::Rectangle<int>> areasAbove;
    OnScreenWatch onScreen { area, [this] (bool shown) { tellEngineWhetherShown (shown); } };
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    static inline int answerTimeoutMs = defaultAnswerTimeoutMs;
    static inline unsigned int memoryLimitMB = defaultMemoryLimitMB;

    void startEngine (const juce::String& profileFolder, const juce::String& userAgent);
    void take (const EngineMessage& message);
    void embedWindow (std::string_view windowId);
    int roomAbove() const;
    void pageFinished (const juce::String& address);
    void pageDrawnOnce();
    void openOutside (const juce::String& address);
    void pageFailed (const juce::String& status);
    void engineStopped (const char* status);
    void tellEngineWhetherShown (bool shown);
    void timerCallback() override;
    void componentMovedOrResized (bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;
    void post (std::function<void()> report);
};
} // namespace tessary
