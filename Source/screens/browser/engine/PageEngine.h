#pragma once

#include "screens/browser/EngineChannel.h"
#include "screens/browser/engine/PagePaintWatch.h"
#include "screens/browser/engine/PagePolicy.h"
#include "screens/browser/engine/PrimarySelectionGuard.h"
#include "screens/browser/engine/StorageWatch.h"

#include <memory>
#include <string>
#include <string_view>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _GError GError;

namespace tessary
{
/** The page engine's one web view, in a window that the application embeds in its own (a GtkPlug), driven over
    the channel to the application (EngineMessage).

    It tells the application its window as soon as it exists, loads each address asked for, and reports each
    page: started, loaded with its address, drawn (after each page loaded, once the page is on the window),
    failed with the kind and code of the error, or cancelled. It answers every ping. It shows no developer
    tools and no error page of its own, and keeps its zoom at 1. What a page may do beyond showing itself is
    decided by PagePolicy (an address that a user's click asks to open outside the page goes to the
    application) and refused by PageRefusals (permissions, dialogs, printing, fullscreen); what a script selects
    stays off the desktop's primary selection (PrimarySelectionGuard). The page's renderer runs in WebKit's
    sandbox and is ended beyond memoryLimitMB, and what pages store stays within StorageBudget (StorageWatch);
    while the application's window is hidden the view is too, so the page sleeps as a hidden browser tab does.
    Asked to prepare, it starts the renderer on blankPage before any address is asked for: that page is
    reported to nobody, and its load uses up no asking (PageRules). When the channel ends (the application
    released the page, or ended) it leaves the GTK main loop.

    The main thread of the engine's process, inside gtk_main(). */
class PageEngine
{
public:
    struct Options
    {
        std::string profileFolder; ///< cookies, storage and cache; empty: the engine's own default place
        std::string userAgent;     ///< empty: the engine's own
        unsigned int memoryLimitMB = 1024; ///< the renderer's memory beyond which it is ended
        int sandboxFailure = 0;    ///< not 0: the renderer's sandbox cannot be made (RendererSandbox::tryOut)
        bool sandboxTriedBefore = false; ///< an engine of the application's run found the sandbox makeable
        bool sandboxTriedHere = false;   ///< this engine found it makeable: the application is told (sandboxed)
    };

    /** What the renderer shows while it waits for the first address: it loads nothing from anywhere. */
    static constexpr const char* blankPage = "about:blank";

    PageEngine (EngineChannel channel, const Options& options);
    ~PageEngine();

    PageEngine (const PageEngine&) = delete;
    PageEngine& operator= (const PageEngine&) = delete;

private:
    EngineChannel channel;
    const int sandboxFailure;
    GtkWidget* plug = nullptr;
    WebKitWebView* view = nullptr;
    std::unique_ptr<PagePolicy> policy;
    std::unique_ptr<PagePaintWatch> paintWatch;
    std::unique_ptr<PrimarySelectionGuard> selectionGuard;
    std::unique_ptr<StorageWatch> storageWatch;
    unsigned int channelWatch = 0;
    unsigned int sendWatch = 0;
    bool loadFailed = false;
    bool pageShown = false;
    bool blankPrepared = false; // blankPage's reports are the preparation's: nobody is told

    void send (std::string_view word, std::string_view text = {});
    void rendererEnded (int reason);
    void sendUnsent();
    void readChannel();
    void takeMessage (const std::string& message);
    void navigate (const std::string& address);
    void prepare();
    bool isOfThePreparation (std::string_view address) const noexcept;
    void loadChanged (int loadEvent);
    void loadFailedWith (std::string_view address, const GError& error);

    static void applySettings (WebKitWebView* view, const Options& options);
    static WebKitWebView* makeView (const Options& options);
    void connectSignals();
};
} // namespace tessary
