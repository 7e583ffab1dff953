#pragma once

#include "ui/lookandfeel/ZORVAComboBoxLNF.h"
#include "ui/skin/FallbackTypeface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace tessary::test
{
/** A graphics context that draws nothing and records each glyph drawn through it: its number, the font it
    was drawn with (horizontal squashing included) and where its ink lies in the context's top coordinates.
    Its clip never shrinks, so what a component would draw outside its own bounds is recorded too. */
class GlyphRecorder : public juce::LowLevelGraphicsContext
{
public:
    struct Glyph
    {
        int number;
        juce::Font font;
        juce::Rectangle<float> ink;
    };

    std::vector<Glyph> glyphs;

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
    void setFill (const juce::FillType&) override {}
    void setOpacity (float) override {}
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void fillRect (const juce::Rectangle<int>&, bool) override {}
    void fillRect (const juce::Rectangle<float>&) override {}
    void fillRectList (const juce::RectangleList<float>&) override {}
    void fillPath (const juce::Path&, const juce::AffineTransform&) override {}
    void drawImage (const juce::Image&, const juce::AffineTransform&) override {}
    void drawLine (const juce::Line<float>&) override {}
    void setFont (const juce::Font& font) override { state.font = font; }
    const juce::Font& getFont() override { return state.font; }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& placement) override
    {
        juce::Path outline;
        if (auto typeface = state.font.getTypefacePtr())
            typeface->getOutlineForGlyph (glyphNumber, outline);

        const auto height = state.font.getHeight();
        const auto toTop = juce::AffineTransform::scale (height * state.font.getHorizontalScale(), height)
                               .followedBy (placement)
                               .followedBy (state.transform);
        glyphs.push_back ({ glyphNumber, state.font, outline.getBoundsTransformed (toTop) });
    }

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::Font font;
    };

    State state;
    std::vector<State> saved;
};

/** How a control drew its text: what is wrong with it (empty when it is drawn whole, unsquashed and inside
    its own bounds, those of every component it sits in and `window`) and where its ink lies, both in the coordinates of the control's
    top-level component. The text of a button, a label or a text editor is compared with the characters the
    control drew, in whatever fonts (a caption its style upper-cases may be drawn upper-cased). `tolerance`
    pixels of ink may stick out (antialiasing of a glyph's edge). */
struct DrawnText
{
    juce::String fault;
    juce::Rectangle<float> ink;
};

inline DrawnText checkDrawnText (juce::Component& control, const juce::String& text, juce::Rectangle<int> window,
                                 float tolerance = 1.0f)
{
    GlyphRecorder recorder;
    {
        juce::Graphics g (recorder);
        const auto topLeft = control.getTopLevelComponent()->getLocalPoint (&control, juce::Point<int>());
        g.setOrigin (topLeft);
        control.paintEntireComponent (g, true);
    }

    if (recorder.glyphs.empty())
        return { "nothing drawn", {} };

    juce::Rectangle<float> ink;
    for (const auto& glyph : recorder.glyphs)
        ink = ink.isEmpty() ? glyph.ink : ink.getUnion (glyph.ink);

    for (const auto& glyph : recorder.glyphs)
        if (glyph.font.getHorizontalScale() < 0.999f)
            return { "squashed to " + juce::String (glyph.font.getHorizontalScale(), 2), ink };

    // The edition's typefaces number a glyph by its character code, plus a multiple of glyphsPerFace for the
    // face that draws it. A text editor draws its text in sections, not always in reading order: the
    // characters are compared as a multiset.
    juce::String drawn;
    for (const auto& glyph : recorder.glyphs)
        drawn << juce::String::charToString ((juce::juce_wchar) (glyph.number % FallbackTypeface::glyphsPerFace));
    const auto sorted = [] (const juce::String& s)
    {
        std::vector<juce::juce_wchar> characters;
        for (auto c : s)
            characters.push_back (c);
        std::sort (characters.begin(), characters.end());
        return characters;
    };
    const auto expected = text.removeCharacters (" \t\r\n");
    if (sorted (drawn) != sorted (expected) && sorted (drawn) != sorted (expected.toUpperCase()))
        return { "drawn as \"" + drawn + "\", not the whole text (cut short or elided)", ink };

    // A text editor shows its text through a viewport inside its border.
    auto visible = control.getLocalBounds();
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&control))
        visible = editor->getBorder().subtractedFrom (visible);
    const auto own = control.getTopLevelComponent()->getLocalArea (&control, visible).toFloat();
    const auto describe = [] (juce::Rectangle<float> r) { return r.getSmallestIntegerContainer().toString(); };
    if (! own.expanded (tolerance).contains (ink))
        return { "ink " + describe (ink) + " beyond its bounds " + describe (own), ink };
    if (! window.toFloat().expanded (tolerance).contains (ink))
        return { "ink " + describe (ink) + " beyond the window " + window.toString(), ink };
    // What sticks out of a container is cut off by it.
    for (auto* parent = control.getParentComponent(); parent != nullptr && parent->getParentComponent() != nullptr;
         parent = parent->getParentComponent())
    {
        const auto area = control.getTopLevelComponent()->getLocalArea (parent, parent->getLocalBounds()).toFloat();
        if (! area.expanded (tolerance).contains (ink))
            return { "ink " + describe (ink) + " beyond " + parent->getName() + " " + describe (area), ink };
    }
    return { {}, ink };
}

/** The text a control shows, for the controls that draw one; empty for others. A combo box's label shows its
    item as the combo box's style displays it; a button drawn as an icon keeps its name as its text and draws
    none. */
inline juce::String getShownText (juce::Component& component)
{
    if (auto* button = dynamic_cast<juce::TextButton*> (&component))
        return button->getButtonText() == button->getName() ? juce::String() : button->getButtonText();
    if (auto* label = dynamic_cast<juce::Label*> (&component))
    {
        if (label->isBeingEdited())
            return {};
        if (dynamic_cast<juce::ComboBox*> (label->getParentComponent()) != nullptr)
            return ZORVAComboBoxLNF::getItemDisplayText (label->getText());
        return label->getText();
    }
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
        return editor->getText();
    return {};
}

/** One control that draws its text badly. */
struct TextFault
{
    juce::String control, text, fault;
};

/** Checks every showing button, label and text editor inside `root` with a non-blank text, and that no
    such text runs into the text or the button of another such control of the same parent. */
inline std::vector<TextFault> findTextFaults (juce::Component& root, juce::Rectangle<int> window)
{
    struct Shown
    {
        juce::Component* control;
        juce::String name, text;
        juce::Rectangle<float> ink;
    };
    std::vector<Shown> shown;
    std::vector<TextFault> faults;

    std::function<void (juce::Component&)> visit = [&] (juce::Component& component)
    {
        if (! component.isVisible() || component.getWidth() <= 0 || component.getHeight() <= 0)
            return;

        if (const auto text = getShownText (component); text.trim().isNotEmpty())
        {
            auto name = component.getName().isNotEmpty() ? component.getName() : component.getComponentID();
            for (auto* parent = component.getParentComponent(); parent != nullptr && parent != &root;
                 parent = parent->getParentComponent())
                if (parent->getName().isNotEmpty())
                    name = parent->getName() + "/" + name;

            const auto drawn = checkDrawnText (component, text, window);
            if (drawn.fault.isNotEmpty())
                faults.push_back ({ name, text, drawn.fault });
            shown.push_back ({ &component, name, text, drawn.ink });
        }

        for (auto* child : component.getChildren())
            visit (*child);
    };
    visit (root);

    for (const auto& a : shown)
        for (const auto& b : shown)
        {
            if (a.control == b.control || a.control->getParentComponent() != b.control->getParentComponent())
                continue;
            // A button shows its whole bounds (its pill, its place to click); a label or an editor only its ink.
            const auto other = dynamic_cast<juce::Button*> (b.control) != nullptr
                                   ? b.control->getTopLevelComponent()->getLocalArea (b.control, b.control->getLocalBounds()).toFloat()
                                   : b.ink;
            if (a.ink.reduced (1.0f).intersects (other))
                faults.push_back ({ a.name, a.text, "runs into " + b.name + " \"" + b.text + "\"" });
        }
    return faults;
}

} // namespace tessary::test
