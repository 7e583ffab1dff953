#include "screens/browser/engine/PagePolicy.h"

#include <webkit2/webkit2.h>

#include <utility>

namespace tessary
{
namespace
{
/** Whether the view shows `response` itself: a kind of content it shows, not sent as an attachment. */
bool isShowable (WebKitResponsePolicyDecision* decision)
{
    if (! webkit_response_policy_decision_is_mime_type_supported (decision))
        return false;

    auto* headers = webkit_uri_response_get_http_headers (webkit_response_policy_decision_get_response (decision));
    char* disposition = nullptr;

    if (headers == nullptr || ! soup_message_headers_get_content_disposition (headers, &disposition, nullptr))
        return true;

    const bool attachment = g_ascii_strcasecmp (disposition, "attachment") == 0;
    g_free (disposition);
    return ! attachment;
}
} // namespace

PagePolicy::PagePolicy (WebKitWebView* view, WebKitWebContext* contextToUse, OpenOutside openOutsideToUse)
    : openOutside (std::move (openOutsideToUse)), context (WEBKIT_WEB_CONTEXT (g_object_ref (contextToUse)))
{
    g_signal_connect (view, "decide-policy",
                      G_CALLBACK (+[] (WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                       gpointer policy) -> gboolean
                      {
                          auto& self = *static_cast<PagePolicy*> (policy);

                          if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
                              self.decideResponse (decision);
                          else
                              self.decideNavigation (decision, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);

                          return TRUE;
                      }), this);

    // A window that a script opens asks for no decision: it asks for a view, and gets none.
    g_signal_connect (view, "create",
                      G_CALLBACK (+[] (WebKitWebView*, WebKitNavigationAction* action, gpointer policy) -> GtkWidget*
                      {
                          static_cast<PagePolicy*> (policy)->newWindowAsked (action);
                          return nullptr;
                      }), this);

    downloadHandler = g_signal_connect (context, "download-started",
                                        G_CALLBACK (+[] (WebKitWebContext*, WebKitDownload* download, gpointer policy)
                                        {
                                            static_cast<PagePolicy*> (policy)->downloadStarted (download);
                                        }), this);
}

PagePolicy::~PagePolicy()
{
    // The context may outlive the view, which WebKit's own processes keep for a moment.
    g_signal_handler_disconnect (context, downloadHandler);
    g_object_unref (context);
}

void PagePolicy::applicationAsked (const std::string& address)
{
    rules.noteUserRequest (address);
}

bool PagePolicy::takeRefusedPageLoad()
{
    return std::exchange (refusedPageLoad, false);
}

void PagePolicy::decideNavigation (WebKitPolicyDecision* decision, bool newWindow)
{
    auto* action = webkit_navigation_policy_decision_get_navigation_action (WEBKIT_NAVIGATION_POLICY_DECISION (decision));
    const std::string address = webkit_uri_request_get_uri (webkit_navigation_action_get_request (action));
    const bool byUser = webkit_navigation_action_is_user_gesture (action);

    if (byUser)
        rules.noteUserRequest (address);

    apply (decision, newWindow ? PageRules::forNewWindow (address, byUser) : PageRules::forNavigation (address, byUser),
           address);
}

void PagePolicy::newWindowAsked (WebKitNavigationAction* action)
{
    const std::string address = webkit_uri_request_get_uri (webkit_navigation_action_get_request (action));

    if (PageRules::forNewWindow (address, webkit_navigation_action_is_user_gesture (action)) == PageRules::Verdict::openOutside)
        openOutside (address);
}

void PagePolicy::decideResponse (WebKitPolicyDecision* decision)
{
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION (decision);

    if (isShowable (response))
    {
        webkit_policy_decision_use (decision);
        return;
    }

    const bool pageItself = webkit_response_policy_decision_is_main_frame_main_resource (response);
    const std::string address = webkit_uri_request_get_uri (webkit_response_policy_decision_get_request (response));

    // Refused, the page's own load ends with a policy error, which is no failure of the page shown before.
    refusedPageLoad = refusedPageLoad || pageItself;
    apply (decision, rules.forUnshowable (address, pageItself), address);
}

void PagePolicy::downloadStarted (WebKitDownload* download)
{
    // Cancelled before it has a file: where it would go is decided only after this signal.
    g_signal_connect (download, "decide-destination",
                      G_CALLBACK (+[] (WebKitDownload*, gchar*, gpointer) -> gboolean { return TRUE; }), nullptr);
    webkit_download_cancel (download);

    const std::string address = webkit_uri_request_get_uri (webkit_download_get_request (download));

    if (rules.forUnshowable (address, true) == PageRules::Verdict::openOutside)
        openOutside (address);
}

void PagePolicy::apply (WebKitPolicyDecision* decision, PageRules::Verdict verdict, const std::string& address)
{
    if (verdict == PageRules::Verdict::follow)
    {
        webkit_policy_decision_use (decision);
        return;
    }

    webkit_policy_decision_ignore (decision);

    if (verdict == PageRules::Verdict::openOutside)
        openOutside (address);
}
} // namespace tessary
