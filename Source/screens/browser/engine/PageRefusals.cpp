#include "screens/browser/engine/PageRefusals.h"

#include <webkit2/webkit2.h>

namespace tessary
{
namespace
{
/** A handler of a view's signal that hands over a `Request`: answers it with `answer`, and tells the view that
    it is handled, so that the view shows nothing of its own. */
template <typename Request, void (*answer) (Request*)>
gboolean answerWith (WebKitWebView*, Request* request, gpointer)
{
    answer (request);
    return TRUE;
}

/** A handler of a view's signal that would show `Shown`: handled, so that nothing is shown. */
template <typename Shown>
gboolean showNothing (WebKitWebView*, Shown*, gpointer)
{
    return TRUE;
}

void answerDenied (WebKitPermissionStateQuery* query)
{
    webkit_permission_state_query_finish (query, WEBKIT_PERMISSION_STATE_DENIED);
}

void giveNoCredentials (WebKitAuthenticationRequest* request)
{
    webkit_authentication_request_authenticate (request, nullptr);
}
} // namespace

void PageRefusals::connect (WebKitWebView* view)
{
    g_signal_connect (view, "permission-request",
                      G_CALLBACK ((&answerWith<WebKitPermissionRequest, webkit_permission_request_deny>)), nullptr);
    g_signal_connect (view, "query-permission-state", G_CALLBACK ((&answerWith<WebKitPermissionStateQuery, answerDenied>)),
                      nullptr);
    g_signal_connect (view, "run-file-chooser",
                      G_CALLBACK ((&answerWith<WebKitFileChooserRequest, webkit_file_chooser_request_cancel>)), nullptr);
    g_signal_connect (view, "run-color-chooser",
                      G_CALLBACK ((&answerWith<WebKitColorChooserRequest, webkit_color_chooser_request_cancel>)), nullptr);
    g_signal_connect (view, "authenticate", G_CALLBACK ((&answerWith<WebKitAuthenticationRequest, giveNoCredentials>)),
                      nullptr);
    g_signal_connect (view, "print", G_CALLBACK (&showNothing<WebKitPrintOperation>), nullptr);
    g_signal_connect (view, "show-notification", G_CALLBACK (&showNothing<WebKitNotification>), nullptr);
    g_signal_connect (view, "script-dialog", G_CALLBACK (&showNothing<WebKitScriptDialog>), nullptr);
    g_signal_connect (view, "enter-fullscreen", G_CALLBACK (+[] (WebKitWebView*, gpointer) -> gboolean { return TRUE; }),
                      nullptr);
    g_signal_connect (view, "context-menu", G_CALLBACK (+[] (WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                                             WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                      nullptr);
}
} // namespace tessary
