#include "screens/browser/engine/PrimarySelectionGuard.h"

#include <webkit2/webkit2.h>

namespace tessary
{
namespace
{
/** Keys and buttons share the span's numbering: X key codes lie within 8 to 255, buttons follow. */
constexpr unsigned int firstButton = 256;

unsigned int inputOf (const GdkEventButton& event)
{
    return firstButton + event.button;
}

unsigned int inputOf (const GdkEventKey& event)
{
    return event.hardware_keycode;
}
} // namespace

PrimarySelectionGuard::PrimarySelectionGuard (WebKitWebView* view)
    : primary (gtk_clipboard_get_for_display (gdk_display_get_default(), GDK_SELECTION_PRIMARY))
{
    connectInput (view);

    // The clipboard lives as long as the display, beyond the view.
    ownerHandler = g_signal_connect (primary, "owner-change", G_CALLBACK (&ownerChanged), this);
}

PrimarySelectionGuard::~PrimarySelectionGuard()
{
    g_signal_handler_disconnect (primary, ownerHandler);
}

template <typename Event, bool down>
int PrimarySelectionGuard::noteInput (GtkWidget*, Event* event, void* guard)
{
    auto& self = *static_cast<PrimarySelectionGuard*> (guard);
    self.lastInputTime = event->time;

    if (down)
        self.span.pressed (inputOf (*event), event->time);
    else
        self.span.released (inputOf (*event), event->time);

    return FALSE;
}

int PrimarySelectionGuard::noteLetGo (GtkWidget*, GdkEvent*, void* guard)
{
    // What is let go after the view lost the keyboard or the pointer goes up elsewhere.
    auto& self = *static_cast<PrimarySelectionGuard*> (guard);
    self.span.releasedAll (self.lastInputTime);
    return FALSE;
}

void PrimarySelectionGuard::connectInput (WebKitWebView* view)
{
    // Before the view takes them, so that the span has begun when the page selects in answer.
    g_signal_connect (view, "button-press-event", G_CALLBACK ((&noteInput<GdkEventButton, true>)), this);
    g_signal_connect (view, "button-release-event", G_CALLBACK ((&noteInput<GdkEventButton, false>)), this);
    g_signal_connect (view, "key-press-event", G_CALLBACK ((&noteInput<GdkEventKey, true>)), this);
    g_signal_connect (view, "key-release-event", G_CALLBACK ((&noteInput<GdkEventKey, false>)), this);
    g_signal_connect (view, "focus-out-event", G_CALLBACK (&noteLetGo), this);
    g_signal_connect (view, "grab-broken-event", G_CALLBACK (&noteLetGo), this);
}

void PrimarySelectionGuard::ownerChanged (GtkClipboard* clipboard, GdkEventOwnerChange* change, void* guard)
{
    // Another program's selection, or none, is not the page's.
    if (gdk_selection_owner_get_for_display (gtk_clipboard_get_display (clipboard), GDK_SELECTION_PRIMARY) == nullptr)
        return;

    if (! static_cast<PrimarySelectionGuard*> (guard)->span.contains (change->selection_time))
        gtk_clipboard_clear (clipboard);
}
} // namespace tessary
