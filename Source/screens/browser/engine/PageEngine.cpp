#include "screens/browser/engine/PageEngine.h"

#include "screens/browser/EngineMessage.h"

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

std::string inside (const std::string& folder, const char* name)
{
    return folder + "/" + name;
}
} // namespace

PageEngine::PageEngine (platform::PacketChannel channelToUse, const Options& options)
    : channel (std::move (channelToUse)), plug (gtk_plug_new (0)), view (makeView (options))
{
    applySettings (view, options);
    connectSignals();

    // The plug maps nothing itself: it marks itself as wanting to be shown, and the application maps it where
    // it embeds it.
    gtk_container_add (GTK_CONTAINER (plug), GTK_WIDGET (view));
    gtk_widget_show_all (plug);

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

    gtk_widget_destroy (plug);
}

WebKitWebView* PageEngine::makeView (const Options& options)
{
    if (options.profileFolder.empty())
        return WEBKIT_WEB_VIEW (webkit_web_view_new());

    const auto cache = inside (options.profileFolder, cacheFolder);
    auto* manager = webkit_website_data_manager_new ("base-data-directory", options.profileFolder.c_str(),
                                                     "base-cache-directory", cache.c_str(), nullptr);

    // Without a file of their own, cookies live only as long as the engine.
    webkit_cookie_manager_set_persistent_storage (webkit_website_data_manager_get_cookie_manager (manager),
                                                  inside (options.profileFolder, cookieFile).c_str(),
                                                  WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

    auto* context = webkit_web_context_new_with_website_data_manager (manager);
    auto* view = WEBKIT_WEB_VIEW (webkit_web_view_new_with_context (context));
    g_object_unref (context);
    g_object_unref (manager);
    return view;
}

void PageEngine::applySettings (WebKitWebView* view, const Options& options)
{
    auto* settings = webkit_web_view_get_settings (view);

    if (! options.userAgent.empty())
        webkit_settings_set_user_agent (settings, options.userAgent.c_str());

    webkit_settings_set_enable_developer_extras (settings, FALSE);
    webkit_web_view_set_zoom_level (view, 1.0);
}

void PageEngine::connectSignals()
{
    // The toolkit asks a plug that its embedder let go of to close, and would destroy it: the view stays until
    // the channel ends.
    g_signal_connect (plug, "delete-event", G_CALLBACK (+[] (GtkWidget*, GdkEvent*, gpointer) -> gboolean { return TRUE; }),
                      nullptr);

    // Handled, so the engine shows none of its own: no menu, no dialog, no error page.
    g_signal_connect (view, "context-menu", G_CALLBACK (+[] (WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                                              WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                      nullptr);
    g_signal_connect (view, "script-dialog",
                      G_CALLBACK (+[] (WebKitWebView*, WebKitScriptDialog*, gpointer) -> gboolean { return TRUE; }), nullptr);

    g_signal_connect (view, "load-changed", G_CALLBACK (+[] (WebKitWebView*, WebKitLoadEvent event, gpointer engine)
                      {
                          static_cast<PageEngine*> (engine)->loadChanged (event);
                      }), this);

    g_signal_connect (view, "load-failed", G_CALLBACK (+[] (WebKitWebView*, WebKitLoadEvent, gchar*, GError* error,
                                                             gpointer engine) -> gboolean
                      {
                          static_cast<PageEngine*> (engine)->loadFailedWith (error->domain, error->code);
                          return TRUE;
                      }), this);

    // The page's renderer gone, the view shows nothing more: to the application that is a page that failed.
    g_signal_connect (view, "web-process-terminated",
                      G_CALLBACK (+[] (WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer engine)
                      {
                          static_cast<PageEngine*> (engine)->send (EngineMessage::failed, std::to_string (-1 - reason));
                      }), this);
}

void PageEngine::send (std::string_view word, std::string_view text) const
{
    // An address too long for the channel is reported without it.
    if (! channel.send (EngineMessage { word, text }.toText()) && ! text.empty())
        channel.send (word);
}

void PageEngine::readChannel()
{
    std::string message;

    for (;;)
    {
        switch (channel.receive (message))
        {
            case platform::PacketChannel::Received::message:
                takeMessage (message);
                break;

            case platform::PacketChannel::Received::nothingYet:
                return;

            case platform::PacketChannel::Received::ended:
                g_source_remove (std::exchange (channelWatch, 0u));
                gtk_main_quit();
                return;
        }
    }
}

void PageEngine::takeMessage (const std::string& text)
{
    const auto message = EngineMessage::fromText (text);

    if (message.word == EngineMessage::ping)
        send (EngineMessage::pong);
    else if (message.word == EngineMessage::navigate && ! message.text.empty())
        webkit_web_view_load_uri (view, std::string (message.text).c_str());
}

void PageEngine::loadChanged (int loadEvent)
{
    const char* address = webkit_web_view_get_uri (view);
    const std::string_view addressText = address != nullptr ? address : "";

    if (loadEvent == WEBKIT_LOAD_STARTED)
    {
        loadFailed = false;
        send (EngineMessage::starting, addressText);
    }
    else if (loadEvent == WEBKIT_LOAD_FINISHED && ! loadFailed)
    {
        send (EngineMessage::loaded, addressText);
    }
}

void PageEngine::loadFailedWith (unsigned int domain, int code)
{
    // The engine ends every load, failed ones too, with a finished one.
    loadFailed = true;

    if (domain == WEBKIT_NETWORK_ERROR && code == WEBKIT_NETWORK_ERROR_CANCELLED)
        send (EngineMessage::cancelled);
    else
        send (EngineMessage::failed, std::to_string (code));
}
} // namespace tessary
