#include "screens/browser/engine/PagePolicy.h"

#include <webkit2/webkit2.h>

#include <utility>

namespace tessary
{
namespace
{
/** The HTTP statuses of a response that asks for credentials: of the server, and of a proxy on the way. */
constexpr unsigned int unauthorisedStatus = 401;
constexpr unsigned int proxyUnauthorisedStatus = 407;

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

std::string addressOf (WebKitURIRequest* request)
{
    const char* address = webkit_uri_request_get_uri (request);
    return address != nullptr ? address : "";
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

    connectInput (view);
}

PagePolicy::~PagePolicy()
{
    // The context may outlive the view, which WebKit's own processes keep for a moment.
    g_signal_handler_disconnect (context, downloadHandler);
    g_object_unref (context);
}

void PagePolicy::applicationAsked (const std::string& address)
{
    rules.noteApplicationRequest (address);
}

PagePolicy::StoppedLoad PagePolicy::takeStoppedLoad (std::string_view address)
{
    if (! stopped.stoppedHere || address != stoppedAddress)
        return {};

    stoppedAddress.clear();
    return std::exchange (stopped, {});
}

void PagePolicy::connectInput (WebKitWebView* view)
{
    // Before the view takes them, so that the asking is there when the page's handlers run. A key held down
    // repeats its presses: only its first is an asking.
    g_signal_connect (view, "button-press-event", G_CALLBACK (+[] (GtkWidget*, GdkEvent*, gpointer policy) -> gboolean
                      {
                          static_cast<PagePolicy*> (policy)->rules.noteUserInput();
                          return FALSE;
                      }), this);

    g_signal_connect (view, "key-press-event", G_CALLBACK (+[] (GtkWidget*, GdkEventKey* event, gpointer policy) -> gboolean
                      {
                          static_cast<PagePolicy*> (policy)->keyPressed (event->hardware_keycode);
                          return FALSE;
                      }), this);

    g_signal_connect (view, "key-release-event", G_CALLBACK (+[] (GtkWidget*, GdkEventKey* event, gpointer policy) -> gboolean
                      {
                          static_cast<PagePolicy*> (policy)->keysDown.erase (event->hardware_keycode);
                          return FALSE;
                      }), this);
}

void PagePolicy::keyPressed (unsigned int key)
{
    if (keysDown.insert (key).second)
        rules.noteUserInput();
}

void PagePolicy::decideNavigation (WebKitPolicyDecision* decision, bool newWindow)
{
    auto* action = webkit_navigation_policy_decision_get_navigation_action (WEBKIT_NAVIGATION_POLICY_DECISION (decision));
    const auto address = addressOf (webkit_navigation_action_get_request (action));
    const bool byUser = webkit_navigation_action_is_user_gesture (action);

    if (newWindow)
    {
        apply (decision, rules.forNewWindow (address, byUser), address);
        return;
    }

    const bool redirect = webkit_navigation_action_is_redirect (action);
    const auto verdict = rules.forNavigation (address, byUser, redirect);

    // A redirect refused ends a load that has begun, which is then no failure of the page shown before.
    if (redirect && verdict != PageRules::Verdict::follow)
        stop (address, 0);

    apply (decision, verdict, address);
}

void PagePolicy::newWindowAsked (WebKitNavigationAction* action)
{
    const auto address = addressOf (webkit_navigation_action_get_request (action));

    if (rules.forNewWindow (address, webkit_navigation_action_is_user_gesture (action)) == PageRules::Verdict::openOutside)
        openOutside (address);
}

void PagePolicy::decideResponse (WebKitPolicyDecision* decision)
{
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION (decision);
    const auto address = addressOf (webkit_response_policy_decision_get_request (response));
    const bool pageItself = webkit_response_policy_decision_is_main_frame_main_resource (response);
    const auto status = webkit_uri_response_get_status_code (webkit_response_policy_decision_get_response (response));

    if (pageItself && (status == unauthorisedStatus || status == proxyUnauthorisedStatus))
    {
        rules.noteShowable (address);
        stop (address, status);
        webkit_policy_decision_ignore (decision);
        return;
    }

    if (isShowable (response))
    {
        rules.noteShowable (address);
        webkit_policy_decision_use (decision);
        return;
    }

    // Refused, the page's own load ends with a policy error.
    if (pageItself)
        stop (address, 0);

    apply (decision, rules.forUnshowable (address), address);
}

void PagePolicy::downloadStarted (WebKitDownload* download)
{
    // Cancelled before it has a file: where it would go is decided only after this signal.
    g_signal_connect (download, "decide-destination",
                      G_CALLBACK (+[] (WebKitDownload*, gchar*, gpointer) -> gboolean { return TRUE; }), nullptr);
    webkit_download_cancel (download);

    const auto address = addressOf (webkit_download_get_request (download));

    if (rules.forUnshowable (address) == PageRules::Verdict::openOutside)
        openOutside (address);
}

void PagePolicy::stop (const std::string& address, unsigned int credentialsStatus)
{
    stoppedAddress = address;
    stopped = { true, credentialsStatus };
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
