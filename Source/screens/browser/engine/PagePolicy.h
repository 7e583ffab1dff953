#pragma once

#include "screens/browser/engine/PageRules.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _WebKitDownload WebKitDownload;
typedef struct _WebKitNavigationAction WebKitNavigationAction;

namespace tessary
{
/** Makes the page engine's web view ask PageRules about everything a page does beyond showing itself: it takes
    every policy decision of the view (navigations, new windows, responses), every window a script opens (the
    view gets none) and every download of its context, which it cancels before anything is written, and tells
    the rules of each press of a mouse button or a key on the view. An address to be opened outside goes to
    `openOutside`. A response to the page itself that asks for credentials (HTTP 401 or 407) is refused too:
    the page is not shown without them, and the engine gives none.

    The main thread of the engine's process; lives as long as the view. */
class PagePolicy
{
public:
    using OpenOutside = std::function<void (const std::string& address)>;

    /** How a load of the page itself was stopped here. */
    struct StoppedLoad
    {
        bool stoppedHere = false;          ///< refused here: no failure of the page that was shown before
        unsigned int credentialsStatus = 0; ///< not 0: refused for asking for credentials, with this HTTP status
    };

    PagePolicy (WebKitWebView* view, WebKitWebContext* context, OpenOutside openOutside);
    ~PagePolicy();

    PagePolicy (const PagePolicy&) = delete;
    PagePolicy& operator= (const PagePolicy&) = delete;

    /** The application asked for `address`, on the user's behalf. */
    void applicationAsked (const std::string& address);

    /** How the page's own load of `address`, which has failed, was stopped here, if it was. */
    StoppedLoad takeStoppedLoad (std::string_view address);

private:
    PageRules rules;
    OpenOutside openOutside;
    WebKitWebContext* context;
    unsigned long downloadHandler = 0;
    std::set<unsigned int> keysDown;
    std::string stoppedAddress;
    StoppedLoad stopped;

    void connectInput (WebKitWebView* view);
    void keyPressed (unsigned int key);
    void decideNavigation (WebKitPolicyDecision* decision, bool newWindow);
    void newWindowAsked (WebKitNavigationAction* action);
    void decideResponse (WebKitPolicyDecision* decision);
    void downloadStarted (WebKitDownload* download);
    void stop (const std::string& address, unsigned int credentialsStatus);
    void apply (WebKitPolicyDecision* decision, PageRules::Verdict verdict, const std::string& address);
};
} // namespace tessary
