#pragma once

#include <functional>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GCancellable GCancellable;
typedef struct _GObject GObject;
typedef struct _GAsyncResult GAsyncResult;
typedef struct _cairo cairo_t;

namespace tessary
{
/** Tells, after each document that the view has loaded, once the view has painted the page into the engine's
    window, so that the window can be brought into view without first showing an empty page.

    The page's own frames are no proof: WebKit paints the view in its background colour until the page's frame
    has reached the engine's process, which on a busy machine comes after the page has run its next frames.
    So once two frames of the document have run, the view's next paint is read: one that holds more than the
    background colour shows the page. A page of nothing but that colour shows after a few such rounds. A
    document that the page leaves before its two frames have run never answers: the next document's arrival
    ends that wait, and the view's next paint (of whichever document reached the window) is read then.

    The engine's main thread. */
class PagePaintWatch
{
public:
    /** `onPainted` is called from the main loop, once after each call of documentLoaded (two calls that come
        before the first paint is read may share one). */
    PagePaintWatch (WebKitWebView* view, std::function<void()> onPainted);
    ~PagePaintWatch();

    PagePaintWatch (const PagePaintWatch&) = delete;
    PagePaintWatch& operator= (const PagePaintWatch&) = delete;

    /** The view's document has loaded: its paint is to be told. */
    void documentLoaded();

    /** A new document has replaced the view's document (a load was committed). */
    void documentReplaced();

private:
    enum class Stage
    {
        idle,
        awaitingFrames,
        awaitingPaint
    };

    /** The rounds after which a page that paints nothing but the background colour counts as painted. */
    static constexpr int roundsForOneColour = 3;

    WebKitWebView* const view;
    const std::function<void()> onPainted;
    GCancellable* framesCheck = nullptr;
    unsigned long paintHandler = 0;
    Stage stage = Stage::idle;
    int oneColourRounds = 0;
    bool anotherDocument = false;

    void awaitFrames();
    void awaitPaint();
    static void framesRan (GObject* view, GAsyncResult* result, void* watch);
    void painted (cairo_t* context);
    bool showsMoreThanTheBackground (cairo_t* context) const;
};
} // namespace tessary
