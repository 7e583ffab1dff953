#include "screens/browser/WebView2Host.h"

#include "ui/links/ExternalLink.h"

#include <algorithm>
#include <charconv>

namespace tessary
{
namespace
{
juce::String textOf (std::string_view utf8)
{
    return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));
}
} // namespace

WebView2Host::WebView2Host (juce::Component& areaToUse, const juce::String& profileFolder,
                            const juce::String& userAgent, Reports reportsToUse)
    : juce::ComponentMovementWatcher (&areaToUse), area (areaToUse), reports (std::move (reportsToUse))
{
    startEngine (profileFolder, userAgent);

    if (engine == nullptr)
        pageFailed (engineEndedStatus);
    else if (engineWindow == nullptr)
        startTimer (startTimeoutMs);
}

WebView2Host::~WebView2Host()
{
    *alive = false;
    engineWindow = nullptr;
    engine = nullptr;
}

void WebView2Host::startEngine (const juce::String& profileFolder, const juce::String& userAgent)
{
    auto onMessage = [this] (const EngineMessage& message) { take (message); };
    auto onEnded = [this] { engineStopped (engineEndedStatus); };
    auto prepared = PreparedEngine::take ({ profileFolder, userAgent, memoryLimitMB });

    if (! prepared.has_value())
    {
        engine = EngineProcess::start (profileFolder, userAgent, memoryLimitMB, std::move (onMessage), std::move (onEnded));
        return;
    }

    engine = std::move (prepared->engine);
    engine->setHandlers (std::move (onMessage), std::move (onEnded));

    if (! prepared->windowId.empty())
        take ({ EngineMessage::window, prepared->windowId });
}

int WebView2Host::getEngineProcessId() const noexcept
{
    return engine != nullptr ? engine->getProcessId() : -1;
}

void WebView2Host::navigate (const juce::String& address)
{
    // What the engine has not read yet waits for it: an address that cannot go is one too long for the channel.
    if (engine != nullptr && ! engine->send ({ EngineMessage::navigate, address.toStdString() }))
        pageFailed ({});
}

void WebView2Host::updateBounds()
{
    if (engineWindow == nullptr)
        return;

    // Until the page is drawn, its bottom edge meets the window's top edge: the engine lays the page out and
    // draws it at the size it will show, and none of that is seen.
    auto bounds = area.getLocalBounds();
    if (! pageDrawn)
        bounds.setY (-area.getTopLevelComponent()->getLocalArea (&area, bounds).getBottom());
    else
        bounds.setTop (std::min (bounds.getBottom() - 1, roomAbove()));

    engineWindow->setBounds (bounds);

    // The embedded window follows the moves of its own component, not those of its parents.
    engineWindow->updateEmbeddedBounds();
}

void WebView2Host::setAreasAbove (std::vector<juce::Rectangle<int>> areas)
{
    areasAbove = std::move (areas);
    updateBounds();
}

int WebView2Host::roomAbove() const
{
    // The engine's window covers whatever the application draws where it lies: it begins below them all.
    int bottom = 0;

    for (const auto& above : areasAbove)
        if (above.intersects (area.getLocalBounds()))
            bottom = std::max (bottom, above.getBottom());

    return bottom;
}

void WebView2Host::take (const EngineMessage& message)
{
    awaitingAnswer = false;

    if (message.word == EngineMessage::window)
        embedWindow (message.text);
    else if (message.word == EngineMessage::starting)
        post (reports.navigationStarting);
    else if (message.word == EngineMessage::loaded)
        pageFinished (textOf (message.text));
    else if (message.word == EngineMessage::drawn)
        pageDrawnOnce();
    else if (message.word == EngineMessage::failed)
        pageFailed (textOf (message.text));
    else if (message.word == EngineMessage::open)
        openOutside (textOf (message.text));
}

void WebView2Host::embedWindow (std::string_view windowId)
{
    unsigned long window = 0;
    const auto [end, error] = std::from_chars (windowId.data(), windowId.data() + windowId.size(), window);

    if (engineWindow != nullptr || error != std::errc() || end != windowId.data() + windowId.size() || window == 0)
        return;

    engineWindow = std::make_unique<juce::XEmbedComponent> (window, true, false);
    area.addAndMakeVisible (*engineWindow);
    updateBounds();
    startTimer (answerTimeoutMs);
}

void WebView2Host::pageFinished (const juce::String& address)
{
    if (address.isEmpty())
    {
        pageFailed ({});
        return;
    }

    pageLoaded = true;

    post ([report = reports.pageLoaded, address] { report (address); });
}

void WebView2Host::pageDrawnOnce()
{
    // Only a page that loaded is worth its place: the engine draws its error pages too.
    if (! pageLoaded || std::exchange (pageDrawn, true))
        return;

    updateBounds();
}

void WebView2Host::openOutside (const juce::String& address)
{
    if (! isWebAddress (address) && ! isMailAddress (address))
        return;

    post ([report = reports.openOutside, address] { report (address); });
}

void WebView2Host::pageFailed (const juce::String& status)
{
    post ([report = reports.navigationFailed, status] { report (status); });
}

void WebView2Host::engineStopped (const char* status)
{
    stopTimer();
    engineWindow = nullptr;

    if (std::exchange (engine, nullptr) != nullptr)
        pageFailed (status);
}

void WebView2Host::timerCallback()
{
    if (awaitingAnswer)
    {
        engine->kill();
        engineStopped (engineSilentStatus);
        return;
    }

    awaitingAnswer = true;
    engine->send ({ EngineMessage::ping, {} });
}

void WebView2Host::componentMovedOrResized (bool, bool)
{
    updateBounds();
}

void WebView2Host::componentPeerChanged()
{
    // A new window of the application is met through componentVisibilityChanged, which follows.
}

void WebView2Host::componentVisibilityChanged()
{
    const bool showing = area.isShowing();

    // A window hidden from the desktop loses its native window, and with it every window inside, the engine's
    // included: the engine's window waits outside it until the window shows again.
    if (engineWindow != nullptr && showing)
    {
        area.addAndMakeVisible (*engineWindow);
        updateBounds();
    }
    else if (engineWindow != nullptr)
    {
        area.removeChildComponent (engineWindow.get());
    }
}

void WebView2Host::tellEngineWhetherShown (bool shown)
{
    if (engine != nullptr)
        engine->send ({ shown ? EngineMessage::shown : EngineMessage::hidden, {} });
}

void WebView2Host::post (std::function<void()> report)
{
    // The report runs from its own copy: it may release this host, and with it the reports.
    juce::MessageManager::callAsync ([hostAlive = std::weak_ptr<bool> (alive), report = std::move (report)]
    {
        const auto stillAlive = hostAlive.lock();

        if (stillAlive != nullptr && *stillAlive)
            report();
    });
}
} // namespace tessary
