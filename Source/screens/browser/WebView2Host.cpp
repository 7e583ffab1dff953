#include "screens/browser/WebView2Host.h"

#include "screens/browser/WebView2Component.h"

#include "core/AppInfo.h"

#include <charconv>

namespace tessary
{
namespace
{
juce::String textOf (std::string_view utf8)
{
    return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));
}

juce::String profileFolderOf (const WebView2Component& component)
{
    const auto dataFolder = component.getUserDataFolder();
    return dataFolder.isEmpty() ? juce::String() : juce::File (dataFolder).getChildFile (browserProfileFolderName).getFullPathName();
}
} // namespace

WebView2Host::WebView2Host (WebView2Component& ownerToUse) : owner (ownerToUse)
{
    engine = BrowserEngine::start (profileFolderOf (owner), WebView2Component::userAgent,
                                   [this] (const EngineMessage& message) { take (message); },
                                   [this] { engineStopped (engineEndedStatus); });

    if (engine == nullptr)
        pageFailed (engineEndedStatus);
    else
        startTimer (startTimeoutMs);
}

WebView2Host::~WebView2Host()
{
    *alive = false;
    engineWindow = nullptr;
    engine = nullptr;
}

int WebView2Host::getEngineProcessId() const noexcept
{
    return engine != nullptr ? engine->getProcessId() : -1;
}

void WebView2Host::navigate (const juce::String& address)
{
    // The engine reads what it is sent at once: an address that cannot go is one too long for the channel.
    if (engine != nullptr && ! engine->send ({ EngineMessage::navigate, address.toStdString() }))
        pageFailed ({});
}

void WebView2Host::updateBounds()
{
    if (engineWindow == nullptr)
        return;

    // Until the page is drawn, its bottom edge meets the window's top edge: the engine lays the page out and
    // draws it at the size it will show, and none of that is seen.
    auto bounds = owner.getLocalBounds();
    if (! pageDrawn)
        bounds.setY (-owner.getTopLevelComponent()->getLocalArea (&owner, bounds).getBottom());

    engineWindow->setBounds (bounds);

    // The embedded window follows the moves of its own component, not those of its parents.
    engineWindow->updateEmbeddedBounds();
}

void WebView2Host::take (const EngineMessage& message)
{
    awaitingAnswer = false;

    if (message.word == EngineMessage::window)
        embedWindow (message.text);
    else if (message.word == EngineMessage::starting)
        post ([] (WebView2Component& component)
        {
            if (component.onNavigationStarting)
                component.onNavigationStarting();
        });
    else if (message.word == EngineMessage::loaded)
        pageFinished (textOf (message.text));
    else if (message.word == EngineMessage::failed)
        pageFailed (textOf (message.text));
}

void WebView2Host::embedWindow (std::string_view windowId)
{
    unsigned long window = 0;
    const auto [end, error] = std::from_chars (windowId.data(), windowId.data() + windowId.size(), window);

    if (engineWindow != nullptr || error != std::errc() || end != windowId.data() + windowId.size() || window == 0)
        return;

    engineWindow = std::make_unique<juce::XEmbedComponent> (window, true, false);
    owner.addAndMakeVisible (*engineWindow);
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

    if (! std::exchange (pageLoaded, true))
        juce::Timer::callAfterDelay (pageDrawingMs, [this, hostAlive = std::weak_ptr<bool> (alive)]
        {
            if (const auto stillAlive = hostAlive.lock(); stillAlive != nullptr && *stillAlive)
            {
                pageDrawn = true;
                updateBounds();
            }
        });

    post ([address] (WebView2Component& component)
    {
        if (component.onPageLoaded)
            component.onPageLoaded (address);
    });
}

void WebView2Host::pageFailed (const juce::String& status)
{
    post ([status] (WebView2Component& component)
    {
        if (component.onNavigationFailed)
            component.onNavigationFailed (status);
    });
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
