#pragma once

#include "ui/lookandfeel/ZORVAComboBoxLNF.h"
#include "ui/skin/FallbackTypeface.h"
#include "ui/widgets/AddressField.h"

#include "PaintedShapes.h"
#include "RecordingContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace tessary::test
{
/** A graphics context that draws nothing and records each glyph drawn through it: its number, the font it
    was drawn with (horizontal squashing included), where its ink lies and where its baseline starts, in the
    context's top coordinates. */
class GlyphRecorder : public RecordingContext
{
public:
    struct Glyph
    {
        int number;
        juce::Font font;
        juce::Rectangle<float> ink;
        juce::Point<float> origin;
    };

    std::vector<Glyph> glyphs;

    void drawGlyph (int glyphNumber, const juce::AffineTransform& placement) override
    {
        juce::Path outline;
        if (auto typeface = state.font.getTypefacePtr())
            typeface->getOutlineForGlyph (glyphNumber, outline);

        const auto height = state.font.getHeight();
        const auto toTop = juce::AffineTransform::scale (height * state.font.getHorizontalScale(), height)
                               .followedBy (placement)
                               .followedBy (state.transform);
        glyphs.push_back ({ glyphNumber, state.font, outline.getBoundsTransformed (toTop),
                            juce::Point<float>().transformedBy (placement.followedBy (state.transform)) });
    }

};

/** How a control drew its text: what is wrong with it (empty when it is drawn whole, unsquashed and inside
    its own bounds, those of every component it sits in and `window`), where its ink lies and the glyphs it
    drew, all in the coordinates of the control's top-level component. The text of a button, a label or a
    text editor is compared with the characters the control drew, in whatever fonts (a caption its style
    upper-cases may be drawn upper-cased). `tolerance` pixels of ink may stick out (antialiasing of a glyph's
    edge). A field that scrolls its one line of text (an address field) is checked for what it shows: its text
    drawn whole on one line, beginning inside the field; what runs on past the field's end is there to scroll to,
    and is left out of the ink and the glyphs. */
struct DrawnText
{
    juce::String fault;
    juce::Rectangle<float> ink;
    std::vector<GlyphRecorder::Glyph> glyphs;
};

/** The character a glyph of the edition's typefaces draws: they number a glyph by its character code, plus a
    multiple of glyphsPerFace for the face that draws it. */
inline juce::juce_wchar characterOf (const GlyphRecorder::Glyph& glyph)
{
    return (juce::juce_wchar) (glyph.number % FallbackTypeface::glyphsPerFace);
}

/** The lines of a drawn text, top to bottom, each a string of its characters from left to right: glyphs
    share a line when they share a baseline. Blank glyphs (spaces) are left out. */
inline juce::StringArray getDrawnLines (std::vector<GlyphRecorder::Glyph> glyphs)
{
    glyphs.erase (std::remove_if (glyphs.begin(), glyphs.end(), [] (const auto& g) { return g.ink.isEmpty(); }), glyphs.end());
    std::sort (glyphs.begin(), glyphs.end(), [] (const auto& a, const auto& b)
               { return std::abs (a.origin.y - b.origin.y) > 0.5f ? a.origin.y < b.origin.y : a.origin.x < b.origin.x; });
    juce::StringArray lines;
    float baseline = 0.0f;
    for (const auto& glyph : glyphs)
    {
        if (lines.isEmpty() || std::abs (glyph.origin.y - baseline) > 0.5f)
        {
            lines.add ({});
            baseline = glyph.origin.y;
        }
        lines.getReference (lines.size() - 1) << juce::String::charToString (characterOf (glyph));
    }
    return lines;
}

/** checkDrawnText's last checks: whether the ink of what `control` shows lies inside its own bounds `own`, the
    window and every component it sits in. */
inline DrawnText checkShownInk (juce::Component& control, juce::Rectangle<float> ink,
                                std::vector<GlyphRecorder::Glyph> glyphs, juce::Rectangle<float> own,
                                juce::Rectangle<int> window, float tolerance)
{
    const auto describe = [] (juce::Rectangle<float> r) { return r.getSmallestIntegerContainer().toString(); };
    if (! own.expanded (tolerance).contains (ink))
        return { "ink " + describe (ink) + " beyond its bounds " + describe (own), ink, glyphs };
    if (! window.toFloat().expanded (tolerance).contains (ink))
        return { "ink " + describe (ink) + " beyond the window " + window.toString(), ink, glyphs };
    // What sticks out of a container is cut off by it.
    for (auto* parent = control.getParentComponent(); parent != nullptr && parent->getParentComponent() != nullptr;
         parent = parent->getParentComponent())
    {
        const auto area = control.getTopLevelComponent()->getLocalArea (parent, parent->getLocalBounds()).toFloat();
        if (! area.expanded (tolerance).contains (ink))
            return { "ink " + describe (ink) + " beyond " + parent->getName() + " " + describe (area), ink, glyphs };
    }
    return { {}, ink, glyphs };
}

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
    const auto& glyphs = recorder.glyphs;

    if (glyphs.empty())
        return { "nothing drawn", {}, {} };

    juce::Rectangle<float> ink;
    for (const auto& glyph : glyphs)
        ink = ink.isEmpty() ? glyph.ink : ink.getUnion (glyph.ink);

    for (const auto& glyph : glyphs)
        if (glyph.font.getHorizontalScale() < 0.999f)
            return { "squashed to " + juce::String (glyph.font.getHorizontalScale(), 2), ink, glyphs };

    // A text editor draws its text in sections, not always in reading order: the characters are compared as
    // a multiset.
    // Spaces draw nothing, the no-break ones included.
    const auto isBlank = [] (juce::juce_wchar c) { return juce::CharacterFunctions::isWhitespace (c) || c == 0xa0 || c == 0x202f; };
    juce::String drawn;
    for (const auto& glyph : glyphs)
        if (! isBlank (characterOf (glyph)))
            drawn << juce::String::charToString (characterOf (glyph));
    const auto sorted = [] (const juce::String& s)
    {
        std::vector<juce::juce_wchar> characters;
        for (auto c : s)
            characters.push_back (c);
        std::sort (characters.begin(), characters.end());
        return characters;
    };
    juce::String expected;
    for (auto c : text)
        if (! isBlank (c))
            expected << juce::String::charToString (c);
    if (sorted (drawn) != sorted (expected) && sorted (drawn) != sorted (expected.toUpperCase()))
        return { "drawn as \"" + drawn + "\", not the whole text (cut short or elided)", ink, glyphs };

    // A text editor shows its text through a viewport inside its border.
    auto visible = control.getLocalBounds();
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&control))
        visible = editor->getBorder().subtractedFrom (visible);
    const auto own = control.getTopLevelComponent()->getLocalArea (&control, visible).toFloat();
    const auto describe = [] (juce::Rectangle<float> r) { return r.getSmallestIntegerContainer().toString(); };

    if (dynamic_cast<AddressField*> (&control) != nullptr)
    {
        if (const auto lines = getDrawnLines (glyphs).size(); lines != 1)
            return { "broken over " + juce::String ((int) lines) + " lines", ink, glyphs };
        const auto first = std::min_element (glyphs.begin(), glyphs.end(), [] (const auto& a, const auto& b)
                                             { return a.origin.x < b.origin.x; });
        if (! own.expanded (tolerance).contains (first->ink))
            return { "begins at " + describe (first->ink) + ", out of sight of its bounds " + describe (own), ink, glyphs };

        std::vector<GlyphRecorder::Glyph> shown;
        juce::Rectangle<float> shownInk;
        for (const auto& glyph : glyphs)
            if (own.expanded (tolerance).contains (glyph.ink))
            {
                shown.push_back (glyph);
                shownInk = shownInk.isEmpty() ? glyph.ink : shownInk.getUnion (glyph.ink);
            }
        return checkShownInk (control, shownInk, shown, own, window, tolerance);
    }

    return checkShownInk (control, ink, glyphs, own, window, tolerance);
}

/** What is wrong with where a text's lines break, or empty: no line starts with a mark that belongs to the
    word before it (French puts a no-break space before ? ! : ; and Japanese keeps its closing marks, its
    long-vowel mark and its small kana with the character before), and no line holds only the number of a
    numbered instruction. */
inline juce::String checkLineBreaks (const std::vector<GlyphRecorder::Glyph>& glyphs)
{
    static const juce::String closingMarks = juce::String (juce::CharPointer_UTF8 (
        "?!:;,.)]}\xef\xbc\x9f\xef\xbc\x81\xef\xbc\x9a\xef\xbc\x9b\xef\xbc\x8c\xef\xbc\x8e\xef\xbc\x89"
        "\xe3\x80\x82\xe3\x80\x81\xe3\x80\x8d\xe3\x80\x8f\xe3\x83\xbc"
        "\xe3\x81\x81\xe3\x81\x83\xe3\x81\x85\xe3\x81\x87\xe3\x81\x89\xe3\x81\xa3\xe3\x82\x83\xe3\x82\x85\xe3\x82\x87\xe3\x82\x8e"
        "\xe3\x82\xa1\xe3\x82\xa3\xe3\x82\xa5\xe3\x82\xa7\xe3\x82\xa9\xe3\x83\x83\xe3\x83\xa3\xe3\x83\xa5\xe3\x83\xa7\xe3\x83\xae"
        "\xe3\x83\xb5\xe3\x83\xb6"));

    const auto lines = getDrawnLines (glyphs);
    for (int i = 0; i < lines.size(); ++i)
    {
        if (i > 0 && closingMarks.containsChar (lines[i][0]))
            return "line " + juce::String (i + 1) + " starts with \"" + juce::String::charToString (lines[i][0])
                   + "\", which belongs to the word before it";
        if (i + 1 < lines.size() && lines[i].endsWithChar ('.') && lines[i].dropLastCharacters (1).containsOnly ("0123456789"))
            return "line " + juce::String (i + 1) + " holds only the number \"" + lines[i] + "\"";
    }
    return {};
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

/** The name a fault gives a component: its own name (or component ID, or what it is) after those of the
    named components it sits in below `root`. */
inline juce::String describeComponent (juce::Component& component, juce::Component& root)
{
    auto name = component.getName().isNotEmpty() ? component.getName() : component.getComponentID();
    if (name.isEmpty())
        name = &component == &root ? "the screen" : dynamic_cast<juce::ImageComponent*> (&component) != nullptr ? "picture" : "unnamed";
    for (auto* parent = component.getParentComponent(); parent != nullptr && parent != &root; parent = parent->getParentComponent())
        if (parent->getName().isNotEmpty())
            name = parent->getName() + "/" + name;
    return name;
}

/** Whether `component` is a control, which the texts' checks look at as texts and buttons: what it paints
    beside its text (a pill, an editor's ground, a selector's box) is its own. */
inline bool isControl (juce::Component& component)
{
    return dynamic_cast<juce::Button*> (&component) != nullptr || dynamic_cast<juce::Label*> (&component) != nullptr
           || dynamic_cast<juce::TextEditor*> (&component) != nullptr || dynamic_cast<juce::ComboBox*> (&component) != nullptr
           || dynamic_cast<juce::ProgressBar*> (&component) != nullptr;
}

/** Checks every showing button, label and text editor inside `root` with a non-blank text: drawn whole and
    inside its bounds (checkDrawnText), its lines broken where they may be (checkLineBreaks), clear of what
    the screen painted under it (no glyph crosses or touches the edge of a card, a frame, a divider or a dialog
    box that lies under the text, unless something painted later covers that edge there), and not running
    into the text or the button of another such control of the same parent. A divider that the screen paints
    does not run into what was painted before it either. */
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
    std::vector<std::shared_ptr<const PaintedShape>> painted; // in the order painted

    // What crosses or touches (a pixel of room around `r`) an edge painted under `r`, or empty.
    const auto edgeUnder = [&painted] (juce::Rectangle<float> r) -> juce::String
    {
        const auto room = r.expanded (3.0f);
        for (auto shape = painted.rbegin(); shape != painted.rend(); ++shape)
        {
            if (! (*shape)->getArea().toFloat().intersects (room))
                continue;
            if ((*shape)->hasEdgeIn (room))
                return "crosses or touches what " + (*shape)->owner + " paints (edges within "
                       + (*shape)->getEdgeBounds().toString() + ")";
            if ((*shape)->covers (room))
                break;
        }
        return {};
    };
    const auto glyphOverAnEdge = [&edgeUnder] (const std::vector<GlyphRecorder::Glyph>& glyphs) -> juce::String
    {
        for (const auto& glyph : glyphs)
            if (! glyph.ink.isEmpty())
                if (const auto crossing = edgeUnder (glyph.ink); crossing.isNotEmpty())
                    return "\"" + juce::String::charToString (characterOf (glyph)) + "\" at "
                           + glyph.ink.getSmallestIntegerContainer().toString() + " " + crossing;
        return {};
    };

    std::function<void (juce::Component&, bool)> visit = [&] (juce::Component& component, bool insideControl)
    {
        if (! component.isVisible() || component.getWidth() <= 0 || component.getHeight() <= 0)
            return;

        const auto name = describeComponent (component, root);
        if (const auto text = getShownText (component); text.trim().isNotEmpty())
        {
            const auto drawn = checkDrawnText (component, text, window);
            if (drawn.fault.isNotEmpty())
                faults.push_back ({ name, text, drawn.fault });
            if (const auto breaks = checkLineBreaks (drawn.glyphs); breaks.isNotEmpty())
                faults.push_back ({ name, text, breaks });
            if (const auto crossing = glyphOverAnEdge (drawn.glyphs); crossing.isNotEmpty())
                faults.push_back ({ name, text, crossing });
            shown.push_back ({ &component, name, text, drawn.ink });
        }

        insideControl = insideControl || isControl (component);
        if (! insideControl)
            for (auto& shape : recordOwnPaint (component, name, window))
            {
                // A divider (a line at most 2 pixels thick) ends before what it would run into.
                if (juce::jmin (shape->bounds.getWidth(), shape->bounds.getHeight()) <= 2.0f)
                    if (const auto crossing = edgeUnder (shape->bounds); crossing.isNotEmpty())
                        faults.push_back ({ name, "divider " + shape->bounds.getSmallestIntegerContainer().toString(), crossing });
                painted.push_back (std::move (shape));
            }

        for (auto* child : component.getChildren())
            visit (*child, insideControl);
    };
    visit (root, false);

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
