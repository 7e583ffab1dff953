#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/*  Where a wrapped text may start a new line. A text editor wraps at spaces, and cuts a run without spaces
    that is too long for the room left on its line (a Japanese sentence) wherever the room ends, even before
    a mark that belongs to the character before it, and moves such a run to a line of its own first, leaving
    a short word (a "2.") alone on its line. These routines cut such runs themselves, as far along each line
    as it has room for, at the last place a line may break, and leave every other text as it is; a
    WrappedTextEditor shows its text through them. Message thread. */

/** Whether a line may break between `before` and `after`, two neighbours in a run without spaces: only next
    to a character of a script written without spaces (Japanese), never before a closing mark, the long-vowel
    mark or a small kana, and never after an opening bracket. */
bool mayBreakBetween (juce::juce_wchar before, juce::juce_wchar after);

/** `text` with a line break (a lone carriage return) at the end of each line that a run too long for its
    line has to be cut at, the text wrapping at `width` in `font` as a text editor wraps it. */
juce::String breakLongRuns (const juce::String& text, const juce::Font& font, float width);
} // namespace tessary
