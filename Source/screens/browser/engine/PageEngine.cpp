#include "screens/browser/engine/PageEngine.h"

#include "screens/browser/engine/PageRefusals.h"
#include "screens/browser/engine/StorageBudget.h"

#include <glib-unix.h>
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

namespace tessary
{
namespace
{
/** Keeps the engine's own folder of cookies inside the profile, beside its storage and cache. */
constexpr const char* cookieFile = "Cookies";
constexpr const char* cacheFolder = "Cache";

/** How often the renderer's memory is measured against its limit, in seconds: a page can take hundreds of
    megabytes in one. */
constexpr double memoryPollSeconds = 5.0;

/** The packets read per turn of the main loop: a flood from the application leaves the engine's own events
    their turn. */
constexpr int packetsPerTurn = 32;

std::string inside (const std::string& folder, const char* name)
{
    return folder + "/" + name;
}

/** The kind of error of a page that asks for credentials, which the engine never gives (see EngineMessage). */
constexpr const char* credentialsKind = "authentication";

/** The kind of a load's error, by the domain it comes from (see EngineMessage): the network's errors come from
    WebKit, from its HTTP library (with the library's status as code) and from the system's name and connection
    calls. */
std::string kindOf (const GError& error)
{
    if (error.domain == WEBKIT_NETWORK_ERROR || error.domain == SOUP_HTTP_ERROR || error.domain == G_RESOLVER_ERROR
        || error.domain == G_IO_ERROR)
        return "network";
    if (error.domain == WEBKIT_POLICY_ERROR)
        return "policy";
    if (error.domain == WEBKIT_PLUGIN_ERROR)
        return "plugin";
    if (error.domain == WEBKIT_DOWNLOAD_ERROR)
        return "download";
    if (error.domain == G_TLS_ERROR)
        return "tls";

    return g_quark_to_string (error.domain);
}

WebKitWebContext* makeContext (const PageEngine::Options& options)
{
    auto* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit (memory, options.memoryLimitMB);
    webkit_memory_pressure_settings_set_kill_threshold (memory, 1.0);
    webkit_memory_pressure_settings_set_poll_interval (memory, memoryPollSeconds);

    WebKitWebContext* context = nullptr;

    if (options.profileFolder.empty())
    {
        context = WEBKIT_WEB_CONTEXT (g_object_new (WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory, nullptr));
    }
    else
    {
        const auto cache = inside (options.profileFolder, cacheFolder);
        const auto siteShare = StorageBudget::shareOf (StorageBudget::siteBytes, options.profileFolder);
        const auto allSitesShare = StorageBudget::shareOf (StorageBudget::allSitesBytes, options.profileFolder);
        auto* manager = webkit_website_data_manager_new ("base-data-directory", options.profileFolder.c_str(),
                                                         "base-cache-directory", cache.c_str(), "origin-storage-ratio",
                                                         siteShare, "total-storage-ratio", allSitesShare, nullptr);

        // Without a file of their own, cookies live only as long as the engine.
        webkit_cookie_manager_set_persistent_storage (webkit_website_data_manager_get_cookie_manager (manager),
                                                      inside (options.profileFolder, cookieFile).c_str(),
                                                      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

        context = WEBKIT_WEB_CONTEXT (g_object_new (WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                                    "memory-pressure-settings", memory, nullptr));
        g_object_unref (manager);
    }

    webkit_memory_pressure_settings_free (memory);

    // Before any renderer exists, as WebKit requires.
    webkit_web_context_set_sandbox_enabled (context, TRUE);
    return context;
}
} // namespace

PageEngine::PageEngine (EngineChannel channelToUse, const Options& options)
    : channel (std::move (channelToUse)), sandboxFailure (options.sandboxFailure), plug (gtk_plug_new (0))
{
    if (sandboxFailure == 0)
    {
        view = makeView (options);
        applySettings (view, options);
        policy = std::make_unique<PagePolicy> (view, webkit_web_view_get_context (view),
                                               [this] (const std::string& address) { send (EngineMessage::open, address); });
        selectionGuard = std::make_unique<PrimarySelectionGuard> (view);
        if (! options.profileFolder.empty())
            storageWatch = std::make_unique<StorageWatch> (view, options.profileFolder,
                                                           [this] { rendererEnded (WEBKIT_WEB_PROCESS_TERMINATED_BY_API); });
        connectSignals();
        paintWatch = std::make_unique<PagePaintWatch> (view, [this] { send (EngineMessage::drawn); });

        // The plug maps nothing itself: it marks itself as wanting to be shown, and the application maps it where
        // it embeds it.
        gtk_container_add (GTK_CONTAINER (plug), GTK_WIDGET (view));
    }

    // The toolkit asks a plug that its embedder let go of to close, and would destroy it: the view stays until
    // the channel ends.
    g_signal_connect (plug, "delete-event", G_CALLBACK (+[] (GtkWidget*, GdkEvent*, gpointer) -> gboolean { return TRUE; }),
                      nullptr);
    gtk_widget_show_all (plug);

    if (options.sandboxTriedHere)
        send (EngineMessage::sandboxed);

    channelWatch = g_unix_fd_add (channel.getDescriptor(), static_cast<GIOCondition> (G_IO_IN | G_IO_HUP | G_IO_ERR),
                                  [] (int, GIOCondition, gpointer engine) -> gboolean
                                  {
                                      static_cast<PageEngine*> (engine)->readChannel();
                                      return G_SOURCE_CONTINUE;
                                  }, this);

    send (EngineMessage::window, std::to_string (gtk_plug_get_id (GTK_PLUG (plug))));
}

PageEngine::~PageEngine()
{
    if (channelWatch != 0)
        g_source_remove (channelWatch);

    if (sendWatch != 0)
        g_source_remove (sendWatch);

    paintWatch = nullptr;
    gtk_widget_destroy (plug);
}

WebKitWebView* PageEngine::makeView (const Options& options)
{
    auto* context = makeContext (options);
    auto* view = WEBKIT_WEB_VIEW (webkit_web_view_new_with_context (context));
    g_object_unref (context);
    return view;
}

void PageEngine::applySettings (WebKitWebView* view, const Options& options)
{
    auto* settings = webkit_web_view_get_settings (view);

    if (! options.userAgent.empty())
        webkit_settings_set_user_agent (settings, options.userAgent.c_str());

    webkit_settings_set_enable_developer_extras (settings, FALSE);
    // Drawn in software, as on machines without a graphics driver, the page shows sooner and costs less without
    // the compositor's layers; animations and a hidden window's sleep are the same.
    webkit_settings_set_hardware_acceleration_policy (settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_web_view_set_zoom_level (view, 1.0);
}

void PageEngine::connectSignals()
{
    PageRefusals::connect (view);

    g_signal_connect (view, "load-changed", G_CALLBACK (+[] (WebKitWebView*, WebKitLoadEvent event, gpointer engine)
                      {
                          static_cast<PageEngine*> (engine)->loadChanged (event);
                      }), this);

    // Handled, so the engine shows no error page of its own.
    g_signal_connect (view, "load-failed", G_CALLBACK (+[] (WebKitWebView*, WebKitLoadEvent, gchar* address, GError* error,
                                                             gpointer engine) -> gboolean
                      {
                          static_cast<PageEngine*> (engine)->loadFailedWith (address != nullptr ? address : "", *error);
                          return TRUE;
                      }), this);

    // The page's renderer gone, the view shows nothing more: to the application that is a page that failed. The
    // engine ends it only when the page stored too much, and tells once what the page stored is gone.
    g_signal_connect (view, "web-process-terminated",
                      G_CALLBACK (+[] (WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer engine)
                      {
                          if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
                              static_cast<PageEngine*> (engine)->rendererEnded (reason);
                      }), this);
}

void PageEngine::rendererEnded (int reason)
{
    send (EngineMessage::failed, "renderer " + std::to_string (reason));
}

void PageEngine::send (std::string_view word, std::string_view text)
{
    // Reports wait in the channel, in order, while the application's end is full: none may be lost. One that
    // could never go (an address beyond the channel's limit) goes without its text.
    const EngineMessage message { word, text };

    if (! channel.send (message))
        channel.send ({ word, {} });

    sendUnsent();
}

void PageEngine::sendUnsent()
{
    if (channel.sendWaiting() || sendWatch != 0)
        return;

    sendWatch = g_unix_fd_add (channel.getDescriptor(), G_IO_OUT, [] (int, GIOCondition, gpointer engine) -> gboolean
                               {
                                   auto& self = *static_cast<PageEngine*> (engine);
                                   self.sendWatch = 0;
                                   self.sendUnsent();
                                   return G_SOURCE_REMOVE;
                               }, this);
}

void PageEngine::readChannel()
{
    std::string message;

    for (int packet = 0; packet < packetsPerTurn; ++packet)
    {
        switch (channel.receive (message))
        {
            case EngineChannel::Received::message:
                takeMessage (message);
                break;

            case EngineChannel::Received::part:
                break;

            case EngineChannel::Received::nothingYet:
                return;

            case EngineChannel::Received::ended:
                g_source_remove (std::exchange (channelWatch, 0u));
                gtk_main_quit();
                return;
        }
    }
}

void PageEngine::takeMessage (const std::string& text)
{
    const auto message = EngineMessage::fromText (text);

    // The page of a view that is not mapped is hidden: it draws no frames, and its timers slow down.
    if (message.word == EngineMessage::ping)
        send (EngineMessage::pong);
    else if (message.word == EngineMessage::navigate && ! message.text.empty())
        navigate (std::string (message.text));
    else if (message.word == EngineMessage::hidden && view != nullptr)
        gtk_widget_hide (GTK_WIDGET (view));
    else if (message.word == EngineMessage::shown && view != nullptr)
        gtk_widget_show (GTK_WIDGET (view));
    else if (message.word == EngineMessage::prepare && view != nullptr)
        prepare();
}

void PageEngine::prepare()
{
    // Starts the renderer, and with it the network process, in the sandbox; PageRules lets a page's own
    // about: addresses through without an asking.
    blankPrepared = true;
    webkit_web_view_load_uri (view, blankPage);
}

bool PageEngine::isOfThePreparation (std::string_view address) const noexcept
{
    return blankPrepared && address == blankPage;
}

void PageEngine::navigate (const std::string& address)
{
    if (view == nullptr)
    {
        send (EngineMessage::failed, "sandbox " + std::to_string (sandboxFailure));
        return;
    }

    // Asked for by the application, the blank page is reported as any other.
    blankPrepared = blankPrepared && address != blankPage;
    policy->applicationAsked (address);
    webkit_web_view_load_uri (view, address.c_str());
}

void PageEngine::loadChanged (int loadEvent)
{
    const char* address = webkit_web_view_get_uri (view);
    const std::string_view addressText = address != nullptr ? address : "";

    if (isOfThePreparation (addressText))
        return;

    if (loadEvent == WEBKIT_LOAD_STARTED)
    {
        loadFailed = false;
        send (EngineMessage::starting, addressText);
    }
    else if (loadEvent == WEBKIT_LOAD_COMMITTED)
    {
        pageShown = true;
        paintWatch->documentReplaced();
    }
    else if (loadEvent == WEBKIT_LOAD_FINISHED && ! loadFailed)
    {
        send (EngineMessage::loaded, addressText);
        paintWatch->documentLoaded();
    }
}

void PageEngine::loadFailedWith (std::string_view address, const GError& error)
{
    // The engine ends every load, failed ones too, with a finished one.
    loadFailed = true;

    // A blank page that a navigation cut short is no failure of anything shown.
    if (isOfThePreparation (address))
        return;

    // A load stopped here, or by a newer one, leaves the page that was shown as it was; one that asked for
    // credentials is a failure whatever came before. A load that WebKit says a policy stopped, and that was not
    // stopped here, was stopped by a newer load while it awaited its answer.
    const auto stopped = policy->takeStoppedLoad (address);
    const bool interrupted = error.domain == WEBKIT_POLICY_ERROR
                             && error.code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE;
    const bool byNewerLoad = (error.domain == WEBKIT_NETWORK_ERROR && error.code == WEBKIT_NETWORK_ERROR_CANCELLED)
                             || (interrupted && ! stopped.stoppedHere);

    if (stopped.credentialsStatus != 0)
        send (EngineMessage::failed, std::string (credentialsKind) + " " + std::to_string (stopped.credentialsStatus));
    else if ((stopped.stoppedHere && pageShown) || byNewerLoad)
        send (EngineMessage::cancelled);
    else
        send (EngineMessage::failed, kindOf (error) + " " + std::to_string (error.code));
}
} // namespace tessary
