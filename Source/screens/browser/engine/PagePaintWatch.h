#pragma once

#include <functional>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GCancellable GCancellable;
typedef struct _GObject GObject;
typedef struct _GAsyncResult GAsyncResult;
typedef struct _cairo cairo_t;

namespace tessary
{
/** Tells once the view has painted its page into the engine's window, so that the window can be brought into
    view without first showing an empty page.

    The page's own frames are no proof: WebKit paints the view in its background colour until the page's frame
    has reached the engine's process, which on a busy machine comes after the page has run its next frames.
    So once two frames of the page have run, the view's next paint is read: one that holds more than the
    background colour shows the page. A page of nothing but that colour shows after a few such rounds.

    The engine's main thread. */
class PagePaintWatch
{
public:
    /** `onPainted` is called once, from the main loop, when the page is painted. */
    PagePaintWatch (WebKitWebView* view, std::function<void()> onPainted);
    ~PagePaintWatch();

    PagePaintWatch (const PagePaintWatch&) = delete;
    PagePaintWatch& operator= (const PagePaintWatch&) = delete;

    /** Starts watching the page that has just loaded; a watch that has started, or ended, stays as it is. */
    void start();

private:
    enum class Stage
    {
        idle,
        awaitingFrames,
        awaitingPaint,
        done
    };

    /** The rounds after which a page that paints nothing but the background colour counts as painted. */
    static constexpr int roundsForOneColour = 3;

    WebKitWebView* const view;
    const std::function<void()> onPainted;
    GCancellable* const framesCheck;
    unsigned long paintHandler = 0;
    Stage stage = Stage::idle;
    int oneColourRounds = 0;

    void awaitFrames();
    static void framesRan (GObject* view, GAsyncResult* result, void* watch);
    void painted (cairo_t* context);
    bool showsMoreThanTheBackground (cairo_t* context) const;
};
} // namespace tessary
