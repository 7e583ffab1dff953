#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace tessary
{
/** Refuses every request of a page to reach beyond its own area that the page engine's web view offers as a
    signal, so that nothing a page does asks the desktop or the user for anything: every permission request,
    whatever its kind (pointer lock, notifications, media, storage access and kinds added later), is denied, and
    every permission query answered as denied; printing, file and colour choosers, fullscreen, notifications,
    the context menu and script dialogs are refused before anything is shown; a request for credentials is
    answered with none (PagePolicy fails the page that asks for them).

    The file chooser stays refused after a click too: a file it gave the page would leave the machine with it,
    and the sandboxed renderer could not read it anyway. The colour chooser would be a window of the engine's
    own above the application, which the application neither places nor closes.

    Connected to the view once; the main thread of the engine's process. */
struct PageRefusals
{
    static void connect (WebKitWebView* view);
};
} // namespace tessary
