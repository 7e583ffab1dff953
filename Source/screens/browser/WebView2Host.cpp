#include "screens/browser/WebView2Host.h"

#include "screens/browser/WebView2Component.h"

namespace tessary
{
namespace
{
constexpr const char* blankPage = "about:blank";
} // namespace

/** The framework's browser view with its page events handed to the host. */
class WebView2Host::EngineView : public juce::WebBrowserComponent
{
public:
    explicit EngineView (WebView2Host& hostToUse)
        : juce::WebBrowserComponent (Options().withUserAgent (WebView2Component::userAgent)), host (hostToUse)
    {
    }

    bool pageAboutToLoad (const juce::String& address) override
    {
        host.pageStarting (address);
        return true;
    }

    void pageFinishedLoading (const juce::String& address) override { host.pageFinished (address); }

    // False: the engine shows no error page of its own; the screen decides what the user sees.
    bool pageLoadHadNetworkError (const juce::String& errorText) override
    {
        host.pageFailed (errorText);
        return false;
    }

    void newWindowAttemptingToLoad (const juce::String&) override {}

private:
    WebView2Host& host;
};

WebView2Host::WebView2Host (WebView2Component& ownerToUse) : owner (ownerToUse)
{
    engineView = std::make_unique<EngineView> (*this);
    owner.addAndMakeVisible (*engineView);
    updateBounds();
}

WebView2Host::~WebView2Host()
{
    *alive = false;
    owner.removeChildComponent (engineView.get());
}

void WebView2Host::navigate (const juce::String& address)
{
    requestedAddress = address;
    navigationFailed = false;
    engineView->goToURL (address);
}

void WebView2Host::updateBounds()
{
    engineView->setBounds (owner.getLocalBounds());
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
    if (navigationFailed || (address == blankPage && requestedAddress != blankPage))
        return;

    if (address.isEmpty())
    {
        pageFailed ({});
        return;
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
