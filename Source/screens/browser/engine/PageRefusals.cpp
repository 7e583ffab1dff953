#include "screens/browser/engine/PageRefusals.h"

#include <webkit2/webkit2.h>

namespace tessary
{
namespace
{
gboolean denyPermission (WebKitWebView*, WebKitPermissionRequest* request, gpointer)
{
    webkit_permission_request_deny (request);
    return TRUE;
}

gboolean answerDenied (WebKitWebView*, WebKitPermissionStateQuery* query, gpointer)
{
    webkit_permission_state_query_finish (query, WEBKIT_PERMISSION_STATE_DENIED);
    return TRUE;
}

gboolean cancelFileChooser (WebKitWebView*, WebKitFileChooserRequest* request, gpointer)
{
    webkit_file_chooser_request_cancel (request);
    return TRUE;
}

gboolean cancelColourChooser (WebKitWebView*, WebKitColorChooserRequest* request, gpointer)
{
    webkit_color_chooser_request_cancel (request);
    return TRUE;
}

gboolean giveNoCredentials (WebKitWebView*, WebKitAuthenticationRequest* request, gpointer)
{
    webkit_authentication_request_authenticate (request, nullptr);
    return TRUE;
}
} // namespace

void PageRefusals::connect (WebKitWebView* view)
{
    g_signal_connect (view, "permission-request", G_CALLBACK (denyPermission), nullptr);
    g_signal_connect (view, "query-permission-state", G_CALLBACK (answerDenied), nullptr);
    g_signal_connect (view, "run-file-chooser", G_CALLBACK (cancelFileChooser), nullptr);
    g_signal_connect (view, "run-color-chooser", G_CALLBACK (cancelColourChooser), nullptr);
    g_signal_connect (view, "authenticate", G_CALLBACK (giveNoCredentials), nullptr);

    // Handled, so the view shows nothing of its own.
    g_signal_connect (view, "print", G_CALLBACK (+[] (WebKitWebView*, WebKitPrintOperation*, gpointer) -> gboolean { return TRUE; }),
                      nullptr);
    g_signal_connect (view, "enter-fullscreen", G_CALLBACK (+[] (WebKitWebView*, gpointer) -> gboolean { return TRUE; }), nullptr);
    g_signal_connect (view, "show-notification",
                      G_CALLBACK (+[] (WebKitWebView*, WebKitNotification*, gpointer) -> gboolean { return TRUE; }), nullptr);
    g_signal_connect (view, "script-dialog",
                      G_CALLBACK (+[] (WebKitWebView*, WebKitScriptDialog*, gpointer) -> gboolean { return TRUE; }), nullptr);
    g_signal_connect (view, "context-menu", G_CALLBACK (+[] (WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                                             WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                      nullptr);
}
} // namespace tessary
