#pragma once

#include "RecordingContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tessary::test
{
/** What a component painted, as a picture of its own: a filled or stroked path (drawn whole, whatever its
    colour, unless that colour is fully transparent) or a picture (drawn as it shows), on a transparent
    ground at twice the window's scale. What it offers is where its painted edges lie: places where two
    pixels next but one to each other differ clearly (the border of a card, a frame's dashes, a divider, a dialog box's
    edge; a picture's soft gradients are no edge), and where it covers everything below it. */
class PaintedShape
{
public:
    /** Paints `draw` (in the window's coordinates) into the part of `window` inside `bounds`. */
    PaintedShape (juce::String owner, juce::Rectangle<float> bounds, juce::Rectangle<int> window,
                  const std::function<void (juce::Graphics&)>& draw)
        : owner (std::move (owner)), bounds (bounds)
    {
        area = bounds.getSmallestIntegerContainer().expanded (1).getIntersection (window);
        if (area.isEmpty())
            return;

        juce::Image picture (juce::Image::ARGB, area.getWidth() * scale, area.getHeight() * scale, true);
        {
            juce::Graphics g (picture);
            g.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY())
                                .scaled ((float) scale));
            draw (g);
        }

        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
        width = picture.getWidth();
        height = picture.getHeight();
        edge.assign ((size_t) (width * height), 0);
        opaque.assign ((size_t) (width * height), 0);
        const auto at = [&] (int x, int y) { return *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y)); };
        const auto differ = [] (juce::PixelARGB a, juce::PixelARGB b)
        {
            const auto apart = [] (juce::uint8 p, juce::uint8 q) { return std::abs ((int) p - (int) q); };
            return juce::jmax (apart (a.getAlpha(), b.getAlpha()), apart (a.getRed(), b.getRed()),
                               apart (a.getGreen(), b.getGreen()), apart (a.getBlue(), b.getBlue()))
                   > edgeContrast;
        };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto here = at (x, y);
                const auto index = (size_t) (y * width + x);
                opaque[index] = here.getAlpha() >= 230;
                edge[index] = (x >= reach && differ (here, at (x - reach, y))) || (y >= reach && differ (here, at (x, y - reach)));
            }
    }

    /** Who painted it, for the message of a test that fails. */
    const juce::String owner;

    /** Where it was painted, in window coordinates. */
    const juce::Rectangle<float> bounds;

    /** The window's part it lies in. */
    juce::Rectangle<int> getArea() const noexcept { return area; }

    /** Whether one of its edges lies inside `r` (window coordinates): a text there crosses or touches it. */
    bool hasEdgeIn (juce::Rectangle<float> r) const { return any (r, edge); }

    /** Whether it covers all of `r` with paint, hiding what was painted before it there. */
    bool covers (juce::Rectangle<float> r) const
    {
        const auto pixels = toPixels (r);
        if (pixels.isEmpty() || ! juce::Rectangle<int> (width, height).contains (pixels))
            return false;
        for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
            for (int x = pixels.getX(); x < pixels.getRight(); ++x)
                if (! opaque[(size_t) (y * width + x)])
                    return false;
        return true;
    }

    /** Where its edges lie, in window coordinates: the smallest rectangle holding them. */
    juce::Rectangle<int> getEdgeBounds() const
    {
        juce::Rectangle<int> found;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (edge[(size_t) (y * width + x)])
                {
                    const juce::Rectangle<int> pixel (x, y, 1, 1);
                    found = found.isEmpty() ? pixel : found.getUnion (pixel);
                }
        return { area.getX() + found.getX() / scale, area.getY() + found.getY() / scale,
                 (found.getWidth() + scale - 1) / scale, (found.getHeight() + scale - 1) / scale };
    }

private:
    static constexpr int scale = 2;
    static constexpr int edgeContrast = 24; // of 255: a frame's grey dashes on light grey are 42 apart
    static constexpr int reach = 2;         // pixels compared apart: a smoothed edge spreads over two

    juce::Rectangle<int> area;
    int width = 0, height = 0;
    std::vector<std::uint8_t> edge, opaque;

    /** The pixels wholly inside `r`: a neighbour just outside it does not count. */
    juce::Rectangle<int> toPixels (juce::Rectangle<float> r) const
    {
        const auto local = (r - area.getPosition().toFloat()) * (float) scale;
        const auto left = (int) std::ceil (local.getX()), top = (int) std::ceil (local.getY());
        const auto right = (int) std::floor (local.getRight()), bottom = (int) std::floor (local.getBottom());
        return { left, top, juce::jmax (0, right - left), juce::jmax (0, bottom - top) };
    }

    bool any (juce::Rectangle<float> r, const std::vector<std::uint8_t>& map) const
    {
        const auto pixels = toPixels (r).getIntersection ({ width, height });
        for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
            for (int x = pixels.getX(); x < pixels.getRight(); ++x)
                if (map[(size_t) (y * width + x)] != 0
                    && (pixels.contains (x - reach, y) || pixels.contains (x, y - reach)))
                    return true;
        return false;
    }
};

/** A graphics context that draws nothing and keeps each path, rectangle, line and picture painted through it
    as a PaintedShape of `owner`, in the order painted. Glyphs are left to the texts' own checks. */
class ShapeRecorder : public RecordingContext
{
public:
    ShapeRecorder (juce::String ownerName, juce::Rectangle<int> windowArea)
        : owner (std::move (ownerName)), window (windowArea)
    {
    }

    std::vector<std::shared_ptr<const PaintedShape>> shapes;

    void fillRect (const juce::Rectangle<int>& r, bool) override { fillRect (r.toFloat()); }
    void fillRect (const juce::Rectangle<float>& r) override
    {
        juce::Path path;
        path.addRectangle (r);
        fillPath (path, {});
    }
    void fillRectList (const juce::RectangleList<float>& list) override
    {
        juce::Path path;
        for (const auto& r : list)
            path.addRectangle (r);
        fillPath (path, {});
    }
    void fillPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        if (! state.visible || state.opacity <= 0.0f)
            return;
        auto placed = path;
        placed.applyTransform (t.followedBy (state.transform));
        add (placed.getBounds(), [placed] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            g.fillPath (placed);
        });
    }
    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
    {
        if (state.opacity <= 0.0f)
            return;
        const auto placement = t.followedBy (state.transform);
        const auto opacity = state.opacity;
        add (image.getBounds().toFloat().transformedBy (placement), [image, placement, opacity] (juce::Graphics& g)
        {
            g.setOpacity (opacity);
            g.drawImageTransformed (image, placement);
        });
    }
    void drawLine (const juce::Line<float>& line) override
    {
        juce::Path path;
        path.addLineSegment (line, 1.0f);
        fillPath (path, {});
    }

private:
    const juce::String owner;
    const juce::Rectangle<int> window;

    void add (juce::Rectangle<float> bounds, const std::function<void (juce::Graphics&)>& draw)
    {
        shapes.push_back (std::make_shared<const PaintedShape> (owner, bounds, window, draw));
    }
};

/** The shapes that `component`'s own paint routine draws (not its children's), placed in its top-level
    component's coordinates and cut to `window`. */
inline std::vector<std::shared_ptr<const PaintedShape>> recordOwnPaint (juce::Component& component, const juce::String& owner,
                                                                         juce::Rectangle<int> window)
{
    ShapeRecorder recorder (owner, window);
    {
        juce::Graphics g (recorder);
        g.setOrigin (component.getTopLevelComponent()->getLocalPoint (&component, juce::Point<int>()));
        component.paint (g);
    }
    return std::move (recorder.shapes);
}
} // namespace tessary::test
