#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tessary::test
{
/** A graphics context that draws nothing and follows what a recorder needs to place what is drawn through it:
    the transform to the context's top coordinates, the font, whether the fill shows and the opacity. Its clip
    never shrinks, so what a component would draw outside its own bounds is recorded too. Every drawing call
    does nothing here; a recorder overrides those it records. */
class RecordingContext : public juce::LowLevelGraphicsContext
{
public:
    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> origin) override { addTransform (juce::AffineTransform::translation (origin)); }
    void addTransform (const juce::AffineTransform& t) override { state.transform = t.followedBy (state.transform); }
    float getPhysicalPixelScaleFactor() override { return 1.0f; }
    bool clipToRectangle (const juce::Rectangle<int>&) override { return true; }
    bool clipToRectangleList (const juce::RectangleList<int>&) override { return true; }
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override {}
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
    bool clipRegionIntersects (const juce::Rectangle<int>&) override { return true; }
    juce::Rectangle<int> getClipBounds() const override { return { -100000, -100000, 200000, 200000 }; }
    bool isClipEmpty() const override { return false; }
    void saveState() override { saved.push_back (state); }
    void restoreState() override
    {
        if (! saved.empty())
        {
            state = saved.back();
            saved.pop_back();
        }
    }
    void beginTransparencyLayer (float) override { saveState(); }
    void endTransparencyLayer() override { restoreState(); }
    void setFill (const juce::FillType& fill) override { state.visible = ! fill.isInvisible(); }
    void setOpacity (float opacity) override { state.opacity = opacity; }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void setFont (const juce::Font& font) override { state.font = font; }
    const juce::Font& getFont() override { return state.font; }

    void fillRect (const juce::Rectangle<int>&, bool) override {}
    void fillRect (const juce::Rectangle<float>&) override {}
    void fillRectList (const juce::RectangleList<float>&) override {}
    void fillPath (const juce::Path&, const juce::AffineTransform&) override {}
    void drawImage (const juce::Image&, const juce::AffineTransform&) override {}
    void drawLine (const juce::Line<float>&) override {}
    void drawGlyph (int, const juce::AffineTransform&) override {}

protected:
    struct State
    {
        juce::AffineTransform transform;
        juce::Font font;
        bool visible = true;
        float opacity = 1.0f;
    };

    State state;

private:
    std::vector<State> saved;
};
} // namespace tessary::test
