/*
 * Presents several typefaces as one: each character is drawn by the first face whose font file
 * contains it. FreeType is used only to read the character lists and line spacing, while measuring
 * and outlines stay with the wrapped typefaces. Glyph numbers carry their face, as face index
 * times glyphsPerFace plus the face's own number, and the outline methods split them again. The
 * face list must not be empty, since metrics and name come from its first entry.
 */
#include "ui/skin/FallbackTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <functional>

namespace tessary
{
namespace
{
/** Calls `read` with the face of an embedded font file, opened by a FreeType library of its own for the call;
    nothing when the file cannot be read. */
void readFace (const void* fontFileData, int fontFileSize, const std::function<void (FT_Face)>& read)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return;

    FT_Face face = nullptr;
    // FreeType reads the caller's memory without copying it, so the data must outlive the face.
    // The face is gone once `read` returns and must not be kept.
    if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (fontFileData), fontFileSize, 0, &face) == 0)
    {
        read (face);
        FT_Done_Face (face);
    }

    FT_Done_FreeType (library);
}
} // namespace

FontCharacters::FontCharacters (const void* fontFileData, int fontFileSize)
{
    readFace (fontFileData, fontFileSize, [this] (FT_Face face)
    {
        FT_UInt glyph = 0;
        // FreeType marks the end of the character map with glyph 0.
        for (auto c = FT_Get_First_Char (face, &glyph); glyph != 0; c = FT_Get_Next_Char (face, c, &glyph))
            characters.push_back ((juce::juce_wchar) c);
    });

    // contains() searches by halves and relies on this order. An unreadable file leaves the list
    // empty, so its face is passed over.
    std::sort (characters.begin(), characters.end());
}

float readLineSpacing (const void* fontFileData, int fontFileSize)
{
    auto spacing = 1.0f;

    readFace (fontFileData, fontFileSize, [&spacing] (FT_Face face)
    {
        // FreeType's height is the whole line: ascent, descent and the gap the face keeps between lines.
        if (const auto ascentAndDescent = face->ascender - face->descender; ascentAndDescent > 0 && face->height > 0)
            spacing = juce::jmax (1.0f, (float) face->height / (float) ascentAndDescent);
    });

    return spacing;
}

bool FontCharacters::contains (juce::juce_wchar character) const
{
    return std::binary_search (characters.begin(), characters.end(), character);
}

//==============================================================================
FallbackTypeface::FallbackTypeface (std::vector<Face> facesToUse)
    : juce::Typeface (facesToUse.front().typeface->getName(), facesToUse.front().typeface->getStyle()),
      faces (std::move (facesToUse))
{
}

size_t FallbackTypeface::getFaceIndexFor (juce::juce_wchar character) const
{
    // Whitespace stays with the first face even between characters of another, and so ends that
    // face's run.
    if (juce::CharacterFunctions::isWhitespace (character))
        return 0;

    for (size_t i = 0; i < faces.size(); ++i)
        if (faces[i].characters.contains (character))
            return i;

    // A character found in no face goes to the first one too.
    return 0;
}

juce::Typeface::Ptr FallbackTypeface::getFaceFor (juce::juce_wchar character) const
{
    return faces[getFaceIndexFor (character)].typeface;
}

// Line metrics come from the first face alone, so fallback characters do not alter the line
// height.
float FallbackTypeface::getAscent() const { return faces.front().typeface->getAscent(); }
float FallbackTypeface::getDescent() const { return faces.front().typeface->getDescent(); }
float FallbackTypeface::getHeightToPointsFactor() const { return faces.front().typeface->getHeightToPointsFactor(); }
float FallbackTypeface::getLineSpacing() const { return faces.front().lineSpacing; }

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions (text, glyphs, offsets);
    // The last offset is the end of the text; empty text leaves just the initial 0.
    return offsets.getLast();
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs,
                                          juce::Array<float>& xOffsets)
{
    // There is one more offset than glyphs. Runs with offsets 0, 10, 18 and 0, 12 join as 0, 10,
    // 18, 30.
    xOffsets.add (0.0f);
    float x = 0.0f;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        // The longest run of characters that one face draws.
        const auto faceIndex = getFaceIndexFor (*p);
        const auto runStart = p;
        while (! p.isEmpty() && getFaceIndexFor (*p) == faceIndex)
            ++p;

        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        faces[faceIndex].typeface->getGlyphPositions (juce::String (runStart, p), runGlyphs, runOffsets);

        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            glyphs.add (runGlyphs[i] + (int) faceIndex * glyphsPerFace);
            xOffsets.add (x + runOffsets[i + 1]);
        }
        x += runOffsets.getLast();
    }
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    // Glyph 7 of face 2 arrives as 2 * glyphsPerFace + 7; division gives back 2 and the remainder
    // 7, provided each face's own numbers stay below glyphsPerFace.
    const auto faceIndex = (size_t) (glyphNumber / glyphsPerFace);
    if (faceIndex >= faces.size())
        return false;

    return faces[faceIndex].typeface->getOutlineForGlyph (glyphNumber % glyphsPerFace, path);
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                                         float fontHeight)
{
    const auto faceIndex = (size_t) (glyphNumber / glyphsPerFace);
    if (faceIndex >= faces.size())
        return nullptr;

    return faces[faceIndex].typeface->getEdgeTableForGlyph (glyphNumber % glyphsPerFace, transform, fontHeight);
}
} // namespace tessary
