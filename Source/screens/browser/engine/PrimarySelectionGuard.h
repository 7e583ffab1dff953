#pragma once

#include "screens/browser/engine/UserSelectionSpan.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GtkClipboard GtkClipboard;
typedef struct _GdkEventOwnerChange GdkEventOwnerChange;
typedef struct _GtkWidget GtkWidget;
typedef union _GdkEvent GdkEvent;

namespace tessary
{
/** Keeps the page's script away from the desktop's primary selection, the text that a middle click pastes in
    any program. WebKit hands every selection of the page to it, a script's too: a page that selects text on a
    timer would put words of its choosing under the user's next middle click, in a terminal say. A selection
    that the engine takes outside a UserSelectionSpan of the view's own input is given up at once, so the
    selection holds nothing rather than the page's words.

    The main thread of the engine's process; lives as long as the view. */
class PrimarySelectionGuard
{
public:
    explicit PrimarySelectionGuard (WebKitWebView* view);
    ~PrimarySelectionGuard();

    PrimarySelectionGuard (const PrimarySelectionGuard&) = delete;
    PrimarySelectionGuard& operator= (const PrimarySelectionGuard&) = delete;

private:
    UserSelectionSpan span;
    unsigned int lastInputTime = 0;
    GtkClipboard* primary = nullptr;
    unsigned long ownerHandler = 0;

    void connectInput (WebKitWebView* view);

    template <typename Event, bool down>
    static int noteInput (GtkWidget*, Event* event, void* guard);
    static int noteLetGo (GtkWidget*, GdkEvent*, void* guard);
    static void ownerChanged (GtkClipboard* clipboard, GdkEventOwnerChange* change, void* guard);
};
} // namespace tessary
