#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_data_structures/juce_data_structures.h>

namespace tessary
{
/*  The edition's four fonts. Each factory makes a new `juce::Font` from one of the embedded typefaces: a
    Latin one for every interface language but Japanese, a Japanese one (M PLUS 1) for `LanguageId` 2, which
    is also drawn 2 pixels taller. A character the face has no glyph for is drawn with a face that has one
    (the other script's face of the same weight; Lato Bold first for the title face), never as a box. The
    extra kerning factor applies in every language. A height of 0 or less keeps the height of 14 that a font
    made from a typeface starts with (plus 2 in Japanese). No style flag is set: name, style and weight come
    from the font file (the first face's).

    The typefaces are made once, on first use, and kept by the style registry, so a factory is cheap enough
    to call on every paint. Any thread.

        factory               Latin face            Japanese face
        makeSkinTitleFont     Alegreya SC Bold      M PLUS 1 Bold
        makeSkinBoldFont      Lato Bold             M PLUS 1 Bold
        makeSkinBlackFont     Lato Black            M PLUS 1 Bold
        makeSkinRegularFont   Lato Regular          M PLUS 1 Medium
*/

juce::Font makeSkinTitleFont (float height, float extraKerning, int uiLanguage);
juce::Font makeSkinBoldFont (float height, float extraKerning, int uiLanguage);
juce::Font makeSkinBlackFont (float height, float extraKerning, int uiLanguage);
juce::Font makeSkinRegularFont (float height, float extraKerning, int uiLanguage);

/** The distance between the baselines of two lines of `font` that its face asks for, as a multiple of the
    font's height: more than 1 for a face that keeps a gap between its lines (the Latin faces), 1 for one whose
    height holds it already (the Japanese faces) and for a font that these factories did not make. A text editor
    of several lines takes it as its line spacing, else its lines touch. */
float getSkinLineSpacing (const juce::Font& font);

/** The signature the four factories share, for the styles that keep one as a value. */
using SkinFontFactory = juce::Font (*) (float height, float extraKerning, int uiLanguage);

/** How much taller the Japanese faces are drawn than the height asked for, in pixels. */
constexpr float japaneseExtraHeight = 2.0f;

/** The "UILanguage" of `appState` as an integer, 1 (English) when the tree lacks it. Takes the state lock,
    since workers write other keys of the same tree. */
int getUiLanguage (const juce::ValueTree& appState);
} // namespace tessary
