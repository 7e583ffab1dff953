/*
 * Ties the life of a page browser to this component's visibility. Addresses go to the host if
 * there is one and otherwise wait in pendingURL; visibilityChanged, resized and paint all lead to
 * ensureBrowserCreated, which makes the host once the component is showing in a window. The host's
 * reports come back through the public callbacks, and the components laid over the page are
 * listened to so that its area follows them.
 */
#include "screens/browser/WebView2Component.h"

#include "screens/browser/EngineProcess.h"

#include "core/AppInfo.h"

#include "platform/system/DataFolder.h"
#include "platform/system/ProcessLauncher.h"

namespace tessary
{
WebView2Component::WebView2Component() = default;

WebView2Component::~WebView2Component()
{
    // A component that was destroyed earlier has left a null pointer here.
    for (auto& above : componentsAbove)
        if (above != nullptr)
            above->removeComponentListener (this);
}

void WebView2Component::setUserDataFolder (const juce::String& name)
{
    userDataFolderName = name;
}

juce::String WebView2Component::getUserDataFolder() const
{
    // Without a name the path stays empty, and so does the profile folder, which leaves the engine
    // to use its own place.
    if (userDataFolderName.isEmpty())
        return {};

    const juce::File root (juce::String (platform::getCommonApplicationDataDirectory().string()));
    return root.getChildFile (userDataFolderName).getFullPathName();
}

juce::String WebView2Component::getProfileFolder() const
{
    const auto dataFolder = getUserDataFolder();
    return dataFolder.isEmpty() ? juce::String() : juce::File (dataFolder).getChildFile (browserProfileFolderName).getFullPathName();
}

WebView2Host::Reports WebView2Component::makeReports()
{
    // The callbacks in place when a report arrives are the ones it goes to.
    return { [this] { if (onNavigationStarting) onNavigationStarting(); },
             [this] (const juce::String& address) { if (onPageLoaded) onPageLoaded (address); },
             [this] (const juce::String& status) { if (onNavigationFailed) onNavigationFailed (status); },
             [this] (const juce::String& address) { if (onOpenOutside) onOpenOutside (address); } };
}

void WebView2Component::goToURL (const juce::String& address)
{
    if (host != nullptr)
        host->navigate (address);
    else
        pendingURL = address;
}

bool WebView2Component::isBrowserAvailable()
{
    return platform::isRunnableProgram (EngineProcess::getProgram());
}

bool WebView2Component::isShowingPage() const noexcept
{
    return host != nullptr && host->isPageShown();
}

int WebView2Component::getEngineProcessId() const noexcept
{
    return host != nullptr ? host->getEngineProcessId() : -1;
}

std::unique_ptr<PreparedEngine> WebView2Component::prepareFor (juce::Component& action) const
{
    // These must equal what ensureBrowserCreated gives the host, since take compares them. The
    // folder is read now, so a later setUserDataFolder leaves the prepared engine unmatched.
    return std::make_unique<PreparedEngine> (action, PreparedEngine::Settings { getProfileFolder(), userAgent,
                                                                                WebView2Host::getMemoryLimitMB() });
}

void WebView2Component::ensureBrowserCreated()
{
    // Each browser is a process of its own: only a browser the user can see is worth one.
    if (host != nullptr || ! isShowing() || getPeer() == nullptr)
        return;

    host = std::make_unique<WebView2Host> (*this, getProfileFolder(), userAgent, makeReports());
    // Components registered before the host existed were not passed on, so their areas are handed
    // over now.
    leaveRoomForComponentsAbove();

    if (pendingURL.isNotEmpty())
    {
        host->navigate (pendingURL);
        // Cleared so that the next browser, made after a hide, does not load the same address
        // again.
        pendingURL.clear();
    }
}

void WebView2Component::visibilityChanged()
{
    if (! isVisible())
    {
        host = nullptr;
        return;
    }

    ensureBrowserCreated();
}

void WebView2Component::paint (juce::Graphics&)
{
    // The window may have reached the desktop only now; the browser is added outside the paint.
    if (host == nullptr && isShowing())
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<WebView2Component> (this)]
        {
            // Several paints may queue this call before the first one runs; the later ones find a
            // host and return.
            if (safeThis != nullptr)
                safeThis->ensureBrowserCreated();
        });
}

void WebView2Component::resized()
{
    ensureBrowserCreated();

    if (host != nullptr)
        host->updateBounds();
}

void WebView2Component::keepClearOf (juce::Component& above)
{
    componentsAbove.emplace_back (&above);
    above.addComponentListener (this);
    leaveRoomForComponentsAbove();
}

void WebView2Component::leaveRoomForComponentsAbove()
{
    if (host == nullptr)
        return;

    std::vector<juce::Rectangle<int>> areas;

    // Areas are converted to this component's coordinates. For a component 600 high with a message
    // over its top 40, the host starts the drawn page at 40 and leaves it 560.
    for (const auto& above : componentsAbove)
        if (above != nullptr && above->isVisible())
            areas.push_back (getLocalArea (above, above->getLocalBounds()));

    // An empty list is passed on too: it gives the page its full height back once the last message
    // is hidden.
    host->setAreasAbove (std::move (areas));
}

void WebView2Component::componentMovedOrResized (juce::Component&, bool, bool)
{
    leaveRoomForComponentsAbove();
}

void WebView2Component::componentVisibilityChanged (juce::Component&)
{
    leaveRoomForComponentsAbove();
}
} // namespace tessary
