/*
 * Keeps one page engine running ahead of need while a control is on the screen, and gives it to
 * the browser that asks with equal settings. Each object enters itself in a static list, which
 * take searches; whatever take removes is replaced only when the control shows again.
 */
#include "screens/browser/PreparedEngine.h"

#include <algorithm>

namespace tessary
{
bool PreparedEngine::Settings::operator== (const Settings& other) const
{
    return profileFolder == other.profileFolder && userAgent == other.userAgent && memoryLimitMB == other.memoryLimitMB;
}

PreparedEngine::PreparedEngine (juce::Component& action, Settings settingsToUse)
    : settings (std::move (settingsToUse)), onScreen (action, [this] (bool shown) { actionMoved (shown); })
{
    instances.push_back (this);

    // The watch reports changes only, so a control already showing at construction has to be
    // handled here.
    if (onScreen.isOnScreen())
        start();
}

PreparedEngine::~PreparedEngine()
{
    std::erase (instances, this);
}

std::optional<PreparedEngine::Handover> PreparedEngine::take (const Settings& settings)
{
    for (auto* instance : instances)
    {
        if (instance->engine == nullptr || ! (instance->settings == settings))
            continue;

        // The handlers given in start capture the instance, which may be destroyed while the taker
        // still holds the engine, so they are replaced before it moves out.
        instance->engine->setHandlers ([] (const EngineMessage&) {}, [] {});
        return Handover { std::move (instance->engine), std::exchange (instance->windowId, {}) };
    }

    return std::nullopt;
}

void PreparedEngine::actionMoved (bool shown)
{
    if (shown)
    {
        start();
        return;
    }

    // Looked at again once the change that hid the action has run its course.
    juce::MessageManager::callAsync ([this, stillAlive = std::weak_ptr<bool> (alive)]
    {
        // Both are asked when the call runs: the object may have gone, or the action may be
        // showing again.
        if (! stillAlive.expired() && ! onScreen.isOnScreen())
        {
            engine = nullptr;
            windowId.clear();
        }
    });
}

void PreparedEngine::start()
{
    if (engine != nullptr)
        return;

    // An id left by an earlier engine must not be handed over with the new one.
    windowId.clear();
    engine = EngineProcess::start (settings.profileFolder, settings.userAgent, settings.memoryLimitMB,
                                   [this] (const EngineMessage& message) { hear (message); },
                                   [this] { engine = nullptr; });

    if (engine != nullptr && ! engine->send ({ EngineMessage::prepare, {} }))
        engine = nullptr;
}

void PreparedEngine::hear (const EngineMessage& message)
{
    if (message.word == EngineMessage::window)
        windowId = message.text;
    else if (message.word == EngineMessage::failed) // its renderer ended while it waited: it would show no page
        engine = nullptr;
}
} // namespace tessary
