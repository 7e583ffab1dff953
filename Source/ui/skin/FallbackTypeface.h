#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tessary
{
/** The characters that an embedded font file maps to a glyph of its own, read from its character map. A
    character outside the set would be drawn as the face's missing-glyph box. Immutable once made, so any
    thread may ask. */
class FontCharacters
{
public:
    /** Reads the character map of the font file; an unreadable file gives an empty set. */
    FontCharacters (const void* fontFileData, int fontFileSize);

    bool contains (juce::juce_wchar character) const;
    bool isEmpty() const noexcept { return characters.empty(); }

private:
    std::vector<juce::juce_wchar> characters; // sorted
};

/** The distance between the baselines of two lines that an embedded font file asks for (its ascent, descent and
    the gap between lines, as FreeType reads its metrics), as a multiple of the height the framework gives the
    face's fonts, which is its ascent plus descent; 1 for a file it cannot read. Any thread. */
float readLineSpacing (const void* fontFileData, int fontFileSize);

/** A typeface that draws every character with the first of its faces that has a glyph for it, so that a
    text mixing scripts (a Japanese note after a "●" bullet, a Latin promo code in a Japanese message) shows
    no missing-glyph box. The first face gives the metrics (ascent, descent, point size, line spacing) and draws
    whitespace and every character that no face has. Runs of characters drawn by one face keep that face's
    kerning.

    Glyph numbers carry the face: the glyph of face i is its own glyph number plus i × glyphsPerFace. Any
    thread, like the faces it is made of. */
class FallbackTypeface : public juce::Typeface
{
public:
    struct Face
    {
        juce::Typeface::Ptr typeface;
        FontCharacters characters;
        float lineSpacing = 1.0f; // see readLineSpacing
    };

    /** `faces` in the order of preference; at least one. */
    explicit FallbackTypeface (std::vector<Face> faces);

    /** The face that draws `character`. */
    juce::Typeface::Ptr getFaceFor (juce::juce_wchar character) const;

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                           float fontHeight) override;

    /** The distance between baselines that the first face asks for, as a multiple of the font height. */
    float getLineSpacing() const;

    /** Above every glyph number a face can give (faces number their glyphs by character code). */
    static constexpr int glyphsPerFace = 0x200000;

private:
    std::vector<Face> faces;

    size_t getFaceIndexFor (juce::juce_wchar character) const;
};
} // namespace tessary
