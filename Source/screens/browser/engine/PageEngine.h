#pragma once

#include "platform/PacketChannel.h"

#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace tessary
{
/** The page engine's one web view, in a window that the application embeds in its own (a GtkPlug), driven over
    the channel to the application (EngineMessage).

    It tells the application its window as soon as it exists, loads each address asked for, and reports each
    page: started, loaded with its address, failed with the engine's code, or cancelled. It answers every ping.
    It shows no context menu, no script dialog, no developer tools and no error page of its own, and keeps its
    zoom at 1. When the channel ends (the application released the page, or ended) it leaves the GTK main loop.

    The main thread of the engine's process, inside gtk_main(). */
class PageEngine
{
public:
    struct Options
    {
        std::string profileFolder; ///< cookies, storage and cache; empty: the engine's own default place
        std::string userAgent;     ///< empty: the engine's own
    };

    PageEngine (platform::PacketChannel channel, const Options& options);
    ~PageEngine();

    PageEngine (const PageEngine&) = delete;
    PageEngine& operator= (const PageEngine&) = delete;

private:
    platform::PacketChannel channel;
    GtkWidget* plug = nullptr;
    WebKitWebView* view = nullptr;
    unsigned int channelWatch = 0;
    bool loadFailed = false;

    void send (std::string_view word, std::string_view text = {}) const;
    void readChannel();
    void takeMessage (const std::string& message);
    void loadChanged (int loadEvent);
    void loadFailedWith (unsigned int domain, int code);

    static void applySettings (WebKitWebView* view, const Options& options);
    static WebKitWebView* makeView (const Options& options);
    void connectSignals();
};
} // namespace tessary
