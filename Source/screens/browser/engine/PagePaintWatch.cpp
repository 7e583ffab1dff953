#include "screens/browser/engine/PagePaintWatch.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace tessary
{
namespace
{
/** A world of the engine's own for its scripts: the page's scripts cannot replace what it calls. */
constexpr const char* engineWorld = "tessary-engine";

/** Resolves once the frame after the next one has begun: by then the page's next frame has been drawn and sent
    on to the engine. */
constexpr const char* twoFramesLater = "await new Promise (function (resolve) {"
                                       " requestAnimationFrame (function () { requestAnimationFrame (resolve); }); });"
                                       " return true;";

/** How many points across and down a paint is read at. */
constexpr int samplesPerSide = 24;

/** How far a channel of a point may stand from the background colour and still count as it (0-255). */
constexpr int sameColourTolerance = 8;

int channelOf (double value)
{
    return static_cast<int> (value * 255.0 + 0.5);
}

bool isNear (std::uint32_t pixel, const GdkRGBA& colour)
{
    return std::abs (static_cast<int> ((pixel >> 16) & 0xff) - channelOf (colour.red)) <= sameColourTolerance
        && std::abs (static_cast<int> ((pixel >> 8) & 0xff) - channelOf (colour.green)) <= sameColourTolerance
        && std::abs (static_cast<int> (pixel & 0xff) - channelOf (colour.blue)) <= sameColourTolerance;
}

/** Whether any point of `image` (32 bits a pixel) stands apart from `colour`. */
bool holdsOtherThan (cairo_surface_t* image, const GdkRGBA& colour)
{
    const int width = cairo_image_surface_get_width (image);
    const int height = cairo_image_surface_get_height (image);
    const int stride = cairo_image_surface_get_stride (image);
    const auto* data = cairo_image_surface_get_data (image);

    for (int row = 0; row < samplesPerSide; ++row)
    {
        const int y = (2 * row + 1) * height / (2 * samplesPerSide);

        for (int column = 0; column < samplesPerSide; ++column)
        {
            const int x = (2 * column + 1) * width / (2 * samplesPerSide);
            const auto* pixel = reinterpret_cast<const std::uint32_t*> (data + y * stride) + x;

            if (! isNear (*pixel, colour))
                return true;
        }
    }

    return false;
}
} // namespace

PagePaintWatch::PagePaintWatch (WebKitWebView* viewToWatch, std::function<void()> onPaintedToCall)
    : view (viewToWatch), onPainted (std::move (onPaintedToCall))
{
    paintHandler = g_signal_connect_after (view, "draw", G_CALLBACK (+[] (GtkWidget*, cairo_t* context, gpointer watch)
                                           {
                                               static_cast<PagePaintWatch*> (watch)->painted (context);
                                               return FALSE;
                                           }), this);
}

PagePaintWatch::~PagePaintWatch()
{
    if (framesCheck != nullptr)
    {
        g_cancellable_cancel (framesCheck);
        g_object_unref (framesCheck);
    }

    g_signal_handler_disconnect (view, paintHandler);
}

void PagePaintWatch::documentLoaded()
{
    if (stage == Stage::idle)
        awaitFrames();
    else
        anotherDocument = true;
}

void PagePaintWatch::documentReplaced()
{
    if (stage == Stage::awaitingFrames)
        awaitPaint();
}

void PagePaintWatch::awaitFrames()
{
    // A check of its own for each round: one whose document went is dropped, and never answers.
    if (framesCheck != nullptr)
        g_object_unref (framesCheck);

    framesCheck = g_cancellable_new();
    stage = Stage::awaitingFrames;
    webkit_web_view_call_async_javascript_function (view, twoFramesLater, -1, nullptr, engineWorld, nullptr, framesCheck,
                                                    framesRan, this);
}

void PagePaintWatch::awaitPaint()
{
    g_cancellable_cancel (framesCheck);
    stage = Stage::awaitingPaint;
    gtk_widget_queue_draw (GTK_WIDGET (view));
}

void PagePaintWatch::framesRan (GObject* view, GAsyncResult* result, gpointer watch)
{
    GError* error = nullptr;

    if (auto* value = webkit_web_view_call_async_javascript_function_finish (WEBKIT_WEB_VIEW (view), result, &error))
        g_object_unref (value);

    // Cancelled: the watch, or the round, is gone. Any other end (the page's script failed) still leaves a paint
    // to read.
    const bool dropped = g_error_matches (error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error (&error);

    if (! dropped)
        static_cast<PagePaintWatch*> (watch)->awaitPaint();
}

void PagePaintWatch::painted (cairo_t* context)
{
    if (stage != Stage::awaitingPaint)
        return;

    if (! showsMoreThanTheBackground (context) && ++oneColourRounds < roundsForOneColour)
    {
        awaitFrames();
        return;
    }

    stage = Stage::idle;
    oneColourRounds = 0;
    onPainted();

    if (std::exchange (anotherDocument, false))
        awaitFrames();
}

bool PagePaintWatch::showsMoreThanTheBackground (cairo_t* context) const
{
    GdkRGBA background {};
    webkit_web_view_get_background_color (view, &background);

    // The paint's own buffer, which the view fills whole. One that cannot be read back is taken for the page, as
    // it would be without this check.
    cairo_surface_t* target = cairo_get_target (context);
    cairo_surface_flush (target);

    GdkDisplay* display = gtk_widget_get_display (GTK_WIDGET (view));
    gdk_x11_display_error_trap_push (display);
    cairo_surface_t* image = cairo_surface_map_to_image (target, nullptr);

    const auto format = cairo_image_surface_get_format (image);
    const bool readable = cairo_surface_status (image) == CAIRO_STATUS_SUCCESS
                          && (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24)
                          && cairo_image_surface_get_width (image) > 0 && cairo_image_surface_get_height (image) > 0;
    const bool showsMore = ! readable || holdsOtherThan (image, background);

    cairo_surface_unmap_image (target, image);
    gdk_x11_display_error_trap_pop_ignored (display);
    return showsMore;
}
} // namespace tessary
