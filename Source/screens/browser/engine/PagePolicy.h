#pragma once

#include "screens/browser/engine/PageRules.h"

#include <functional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _WebKitDownload WebKitDownload;
typedef struct _WebKitNavigationAction WebKitNavigationAction;

namespace tessary
{
/** Makes the page engine's web view ask PageRules about everything a page does beyond showing itself: it takes
    every policy decision of the view (navigations, new windows, responses), every window a script opens (the
    view gets none) and every download of its context, which it cancels before anything is written. An address
    to be opened outside goes to `openOutside`.

    The main thread of the engine's process; lives as long as the view. */
class PagePolicy
{
public:
    using OpenOutside = std::function<void (const std::string& address)>;

    PagePolicy (WebKitWebView* view, WebKitWebContext* context, OpenOutside openOutside);
    ~PagePolicy();

    PagePolicy (const PagePolicy&) = delete;
    PagePolicy& operator= (const PagePolicy&) = delete;

    /** The application asked for `address`, on the user's behalf. */
    void applicationAsked (const std::string& address);

    /** Whether the page's own load was stopped here since the last call (the engine then reports its failure as
        none of the page's). */
    bool takeRefusedPageLoad();

private:
    PageRules rules;
    OpenOutside openOutside;
    WebKitWebContext* context;
    unsigned long downloadHandler = 0;
    bool refusedPageLoad = false;

    void decideNavigation (WebKitPolicyDecision* decision, bool newWindow);
    void newWindowAsked (WebKitNavigationAction* action);
    void decideResponse (WebKitPolicyDecision* decision);
    void downloadStarted (WebKitDownload* download);
    void apply (WebKitPolicyDecision* decision, PageRules::Verdict verdict, const std::string& address);
};
} // namespace tessary
