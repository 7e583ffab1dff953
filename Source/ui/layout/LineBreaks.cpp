#include "ui/layout/LineBreaks.h"

namespace tessary
{
namespace
{
constexpr juce::juce_wchar runBreak = '\r'; // a line break of the text editor's own

const juce::String& closingMarks()
{
    static const juce::String marks (juce::CharPointer_UTF8 (
        "?!:;,.)]}%"
        "\xef\xbc\x9f\xef\xbc\x81\xef\xbc\x9a\xef\xbc\x9b\xef\xbc\x8c\xef\xbc\x8e\xef\xbc\x89\xef\xbc\xbd\xef\xbd\x9d" // ？！：；，．）］｝
        "\xe3\x80\x82\xe3\x80\x81\xe3\x80\x8d\xe3\x80\x8f\xe3\x80\x89\xe3\x80\x8b\xe3\x80\x91\xe3\x83\xbb\xe3\x83\xbc" // 。、」』〉》】・ー
        "\xe3\x81\x81\xe3\x81\x83\xe3\x81\x85\xe3\x81\x87\xe3\x81\x89\xe3\x81\xa3\xe3\x82\x83\xe3\x82\x85\xe3\x82\x87\xe3\x82\x8e" // ぁぃぅぇぉっゃゅょゎ
        "\xe3\x82\xa1\xe3\x82\xa3\xe3\x82\xa5\xe3\x82\xa7\xe3\x82\xa9\xe3\x83\x83\xe3\x83\xa3\xe3\x83\xa5\xe3\x83\xa7\xe3\x83\xae" // ァィゥェォッャュョヮ
        "\xe3\x83\xb5\xe3\x83\xb6")); // ヵヶ
    return marks;
}

const juce::String& openingMarks()
{
    static const juce::String marks (juce::CharPointer_UTF8 (
        "([{"
        "\xef\xbc\x88\xef\xbc\xbb\xef\xbd\x9b" // （［｛
        "\xe3\x80\x8c\xe3\x80\x8e\xe3\x80\x88\xe3\x80\x8a\xe3\x80\x90")); // 「『〈《【
    return marks;
}

// The scripts written without spaces (kana, the ideographs, their punctuation and full-width forms) start here;
// a run of other characters (a word, an address, a number) is never cut by these routines.
bool isWrittenWithoutSpaces (juce::juce_wchar c) { return c >= 0x2e80; }

// The text editor's own tests: it makes a run of spaces and a line break atoms of their own, and moves on to
// a new line when a position is at or past the wrapping width.
bool isSpace (juce::juce_wchar c) { return c == ' ' || c == '\t' || c == 0x0b || c == 0x0c; }
bool isLineBreak (juce::juce_wchar c) { return c == '\r' || c == '\n'; }
bool wraps (float x, float width) { return x - 0.0001f >= width; }

bool hasPlaceToBreak (const juce::String& run)
{
    for (int i = 1; i < run.length(); ++i)
        if (mayBreakBetween (run[i - 1], run[i]))
            return true;
    return false;
}

/** How many characters of `run` go on a line that has `room` left: the most that fit and end where a line
    may break; 0 when none do. */
int charactersThatFit (const juce::String& run, const juce::Font& font, float room)
{
    for (int count = run.length() - 1; count > 0; --count)
        if (mayBreakBetween (run[count - 1], run[count]) && ! wraps (font.getStringWidthFloat (run.substring (0, count)), room))
            return count;
    return 0;
}

/** How many characters of `run` fit on an empty line whatever the marks, at least one: where the text
    editor would cut it. */
int charactersThatFitAnyhow (const juce::String& run, const juce::Font& font, float width)
{
    int count = 1;
    while (count < run.length() && ! wraps (font.getStringWidthFloat (run.substring (0, count + 1)), width))
        ++count;
    return count;
}

} // namespace

bool mayBreakBetween (juce::juce_wchar before, juce::juce_wchar after)
{
    if (closingMarks().containsChar (after) || openingMarks().containsChar (before))
        return false;
    return isWrittenWithoutSpaces (before) || isWrittenWithoutSpaces (after);
}

juce::String breakLongRuns (const juce::String& text, const juce::Font& font, float width)
{
    juce::String result;
    float x = 0.0f;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto start = p;
        if (isLineBreak (*p))
        {
            if (*p++ == '\r' && *p == '\n')
                ++p;
            result += juce::String (start, p);
            x = 0.0f;
            continue;
        }
        if (isSpace (*p))
        {
            while (! p.isEmpty() && isSpace (*p))
                ++p;
            const juce::String spaces (start, p);
            x = juce::jmin (width, x + font.getStringWidthFloat (spaces));
            result += spaces;
            continue;
        }

        while (! p.isEmpty() && ! isSpace (*p) && ! isLineBreak (*p))
            ++p;
        juce::String run (start, p);
        const auto runWidth = font.getStringWidthFloat (run);
        if (! wraps (x + runWidth, width) || ! wraps (runWidth, width) || ! hasPlaceToBreak (run))
        {
            // It fits where it is, or the editor moves it whole to the next line, or (a word that no line
            // may break) cuts it as it has to.
            x = wraps (x + runWidth, width) ? runWidth : x + runWidth;
            result += run;
            continue;
        }

        // Longer than a line: cut, starting on this line when some of it fits there.
        while (wraps (x + font.getStringWidthFloat (run), width))
        {
            auto count = charactersThatFit (run, font, width - x);
            if (count == 0 && x > 0.0f)
            {
                result += juce::String::charToString (runBreak);
                x = 0.0f;
                continue;
            }
            if (count == 0)
                count = charactersThatFitAnyhow (run, font, width);
            result += run.substring (0, count) + juce::String::charToString (runBreak);
            run = run.substring (count);
            x = 0.0f;
        }
        x += font.getStringWidthFloat (run);
        result += run;
    }
    return result;
}
} // namespace tessary
