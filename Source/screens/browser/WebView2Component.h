#pragma once

#include "screens/browser/WebView2Host.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tessary
{
/** Shows web pages inside the application window through a page engine (WebKit in a process of the
    application's own, which ends when the browser is released and with the application, with every process
    it started). The page's renderer runs in WebKit's sandbox, within a memory limit, and writes no file: what
    a user's click asks for that the page cannot show goes to onOpenOutside, anything else of the kind is
    refused.

    The browser is made only once the component sits in a window on the desktop and is shown, and it is
    thrown away whenever the component is hidden; the next showing starts a new one. An address asked for
    while no browser runs waits and is loaded once one does. Page results arrive through three callbacks on
    the message thread: a navigation starts; a page loaded (with its address); a navigation failed (with the
    kind and code of the engine's error, see EngineMessage, or a status of WebView2Host when the engine itself
    failed). A navigation that was
    cancelled, by the user or by a newer one, reports nothing, and the engine's own error page is never
    shown. The engine keeps its profile (cookies, storage, cache) in browserProfileFolderName inside the
    user-data folder.

    Every page sees the browser as the mobile browser named by userAgent.

    @code
    webView.onPageLoaded = [] (const juce::String& address) { ... };
    webView.goToURL ("https://example.org/");
    webView.setVisible (true);
    @endcode

    Message thread. */
class WebView2Component : public juce::Component, private juce::ComponentListener
{
public:
    static constexpr const char* userAgent = "Mozilla/5.0 (Linux; Android 6.0; Nexus 5 Build/MRA58N) AppleWebKit/537.36 "
                                             "(KHTML, like Gecko) Chrome/96.0.4664.55 Mobile Safari/537.36";

    WebView2Component();
    ~WebView2Component() override;

    std::function<void()> onNavigationStarting;
    std::function<void (const juce::String& address)> onPageLoaded;
    std::function<void (const juce::String& status)> onNavigationFailed;

    /** Gets a web or mail address that a click on the page asked to open outside it (a download, a mail address,
        a new window), for the desktop's own programs; the page stays as it was. */
    std::function<void (const juce::String& address)> onOpenOutside;

    /** The folder, relative to the machine-wide application-data folder, in which the browser keeps its
        profile folder. */
    void setUserDataFolder (const juce::String& name);

    /** The full path of that folder, or empty text when no name was given. */
    juce::String getUserDataFolder() const;

    /** Loads `address` in the running browser, or keeps it until a browser runs. */
    void goToURL (const juce::String& address);

    /** The address waiting for a browser; empty once it was handed to one. */
    const juce::String& getPendingURL() const noexcept { return pendingURL; }

    /** True when a browser currently runs. */
    bool hasBrowser() const noexcept { return host != nullptr; }

    /** True once the running browser shows the first page asked for. */
    bool isShowingPage() const noexcept;

    /** The page engine's process while a browser runs, else -1. */
    int getEngineProcessId() const noexcept;

    /** True when the page engine's program is installed where it is looked for. Needs no instance. */
    static bool isBrowserAvailable();

    /** An engine kept ready for the browsers of this component's settings while `action`, a control that opens
        the page, is on the screen (see PreparedEngine); it lasts as long as what is returned. */
    std::unique_ptr<PreparedEngine> prepareFor (juce::Component& action) const;

    /** Makes the browser when there is none, the component is showing and it sits on the desktop. */
    void ensureBrowserCreated();

    /** Keeps the page clear of `above`, a component that the screen lays over this one (a message), whenever it
        is visible: the page is a window of another program, and would cover it, so it shows below it instead. */
    void keepClearOf (juce::Component& above);

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<WebView2Host> host;
    juce::String userDataFolderName;
    juce::String pendingURL;
    std::vector<juce::Component::SafePointer<juce::Component>> componentsAbove;

    juce::String getProfileFolder() const;
    WebView2Host::Reports makeReports();
    void leaveRoomForComponentsAbove();
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component& component) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebView2Component)
};
} // namespace tessary
