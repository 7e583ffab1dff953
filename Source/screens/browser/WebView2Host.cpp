#include "screens/browser/WebView2Host.h"

#include "screens/browser/WebView2Component.h"

#include "platform/InProcessPipe.h"

namespace tessary
{
namespace
{
constexpr const char* blankPage = "about:blank";
} // namespace

/** The framework's browser view with its page events handed to the host, while it has one. */
class WebView2Host::EngineView : public juce::WebBrowserComponent
{
public:
    explicit EngineView (WebView2Host& hostToUse)
        : juce::WebBrowserComponent (Options().withUserAgent (WebView2Component::userAgent)), host (&hostToUse)
    {
    }

    /** From here on the events reach no host; the view only notes when the last one came. */
    void retire()
    {
        host = nullptr;
        noteEvent();
        stop();
    }

    juce::uint32 getLastEventTime() const noexcept { return lastEventTime; }

    bool pageAboutToLoad (const juce::String& address) override
    {
        noteEvent();

        if (host == nullptr)
            return false;

        host->pageStarting (address);
        return true;
    }

    void pageFinishedLoading (const juce::String& address) override
    {
        noteEvent();

        if (host != nullptr)
            host->pageFinished (address);
    }

    // False: the engine shows no error page of its own; the screen decides what the user sees.
    bool pageLoadHadNetworkError (const juce::String& errorText) override
    {
        noteEvent();

        if (host != nullptr)
            host->pageFailed (errorText);

        return false;
    }

    void newWindowAttemptingToLoad (const juce::String&) override { noteEvent(); }
    void windowCloseRequest() override { noteEvent(); }

private:
    WebView2Host* host;
    juce::uint32 lastEventTime = 0;

    void noteEvent() { lastEventTime = juce::Time::getMillisecondCounter(); }
};

namespace
{
/** Keeps released browsers until their engine's event hand-over has ended, then destroys them.

    The framework's browser on this platform hands each event of its engine to the message thread from a thread
    of its own, and waits there until the event has been handled; destroying the browser waits for that thread to
    end. Destroyed while an event is on its way, the two would wait for each other for ever. So the thread of a
    released browser is told to end through the pipe that the framework keeps for that (the thread reads it between
    events, each handed over and handled by then), and the browser is destroyed once the thread has read it: it
    hands nothing over any more.

    Where that pipe is not known, a browser is destroyed once its engine has had no event for quietPeriodMs (it is
    stopped when released, so events come seldom then, though a late one can still meet the destruction). When the
    framework shuts down, a browser still kept is let go: the process is ending, and its engine's process ends
    with it. Message thread. */
class EngineReaper : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    static constexpr juce::uint32 quietPeriodMs = 400;
    static constexpr int checkIntervalMs = 100;

    static void keepUntilHandOverEnds (std::unique_ptr<juce::Component> engine, std::optional<platform::InProcessPipe> handOverEnd,
                                       std::function<juce::uint32()> lastEventTime)
    {
        if (instance == nullptr)
            instance = new EngineReaper();

        if (handOverEnd.has_value() && ! handOverEnd->writeByte())
            handOverEnd.reset();

        instance->engines.push_back ({ std::move (engine), handOverEnd, std::move (lastEventTime) });
        instance->startTimer (checkIntervalMs);
    }

    ~EngineReaper() override
    {
        stopTimer();
        instance = nullptr;
        releaseEnginesAtRest();

        for (auto& entry : engines)
            entry.engine.release();
    }

private:
    struct Entry
    {
        std::unique_ptr<juce::Component> engine;
        std::optional<platform::InProcessPipe> handOverEnd;
        std::function<juce::uint32()> lastEventTime;

        bool isAtRest (juce::uint32 now) const
        {
            return handOverEnd.has_value() ? handOverEnd->isEmpty() : now - lastEventTime() >= quietPeriodMs;
        }
    };

    static inline EngineReaper* instance = nullptr;
    std::vector<Entry> engines;

    void timerCallback() override
    {
        releaseEnginesAtRest();

        if (engines.empty())
            stopTimer();
    }

    void releaseEnginesAtRest()
    {
        const auto now = juce::Time::getMillisecondCounter();
        std::vector<Entry> atRest;

        for (auto entry = engines.begin(); entry != engines.end();)
        {
            if (entry->isAtRest (now))
            {
                atRest.push_back (std::move (*entry));
                entry = engines.erase (entry);
            }
            else
            {
                ++entry;
            }
        }
    }
};
} // namespace

WebView2Host::WebView2Host (WebView2Component& ownerToUse) : owner (ownerToUse)
{
    // The framework opens the pipe that ends the browser's event hand-over as it makes the browser.
    const auto before = platform::getOpenDescriptors();
    engineView = std::make_unique<EngineView> (*this);
    handOverEnd = platform::InProcessPipe::findOpenedSince (before);
    owner.addAndMakeVisible (*engineView);
    updateBounds();
}

WebView2Host::~WebView2Host()
{
    *alive = false;
    owner.removeChildComponent (engineView.get());
    engineView->retire();

    const auto* engine = engineView.get();
    EngineReaper::keepUntilHandOverEnds (std::move (engineView), handOverEnd, [engine] { return engine->getLastEventTime(); });
}

void WebView2Host::navigate (const juce::String& address)
{
    requestedAddress = address;
    navigationFailed = false;
    engineView->goToURL (address);
}

void WebView2Host::updateBounds()
{
    // Until the page is drawn, its bottom edge meets the window's top edge: the engine lays the page out and
    // draws it at the size it will show, and none of that is seen.
    auto bounds = owner.getLocalBounds();
    if (! pageDrawn)
        bounds.setY (-owner.getTopLevelComponent()->getLocalArea (&owner, bounds).getBottom());

    engineView->setBounds (bounds);

    // The engine's window follows the moves of the component that embeds it, not those of its parents.
    for (auto* child : engineView->getChildren())
        if (auto* embedded = dynamic_cast<juce::XEmbedComponent*> (child))
            embedded->updateEmbeddedBounds();
}

bool WebView2Host::isCancellation (const juce::String& errorText)
{
    return errorText.containsIgnoreCase ("cancel");
}

void WebView2Host::pageStarting (const juce::String& address)
{
    if (address == blankPage && requestedAddress != blankPage)
        return;

    navigationFailed = false;
    post ([] (WebView2Component& component)
    {
        if (component.onNavigationStarting)
            component.onNavigationStarting();
    });
}

void WebView2Host::pageFinished (const juce::String& address)
{
    if (address == blankPage && requestedAddress != blankPage)
        return;

    // After a failure the engine shows its own error page under the failed address; it is replaced by an
    // empty page (asked for again here, as the engine may drop a request made while it failed).
    if (navigationFailed)
    {
        engineView->goToURL (blankPage);
        return;
    }

    if (address.isEmpty())
    {
        pageFailed ({});
        return;
    }

    if (! pageLoaded)
    {
        pageLoaded = true;
        juce::Timer::callAfterDelay (pageDrawingMs, [this, hostAlive = std::weak_ptr<bool> (alive)]
        {
            if (const auto stillAlive = hostAlive.lock(); stillAlive != nullptr && *stillAlive)
            {
                pageDrawn = true;
                updateBounds();
            }
        });
    }

    post ([address] (WebView2Component& component)
    {
        if (component.onPageLoaded)
            component.onPageLoaded (address);
    });
}

void WebView2Host::pageFailed (const juce::String& errorText)
{
    // The engine follows a failure with a finished load of the address that failed: that is no page.
    navigationFailed = true;

    if (isCancellation (errorText))
        return;

    // The engine puts its own error page in place of the page; the user sees an empty page instead.
    engineView->goToURL (blankPage);

    post ([errorText] (WebView2Component& component)
    {
        if (component.onNavigationFailed)
            component.onNavigationFailed (errorText);
    });
}

void WebView2Host::post (std::function<void (WebView2Component&)> call)
{
    juce::MessageManager::callAsync ([component = juce::Component::SafePointer<WebView2Component> (&owner),
                                      hostAlive = std::weak_ptr<bool> (alive), call = std::move (call)]
    {
        const auto stillAlive = hostAlive.lock();

        if (component != nullptr && stillAlive != nullptr && *stillAlive)
            call (*component);
    });
}
} // namespace tessary
