// Where wrapped texts start new lines: a run without spaces that is too long for its line (a Japanese
// sentence) is cut as far along each line as it has room for, never before a mark that belongs to the
// character before it, and a short word before it keeps it company; texts that wrap at spaces stay as they
// are. The lines are read back from a real text editor.

#include "localisation/Localisation.h"
#include "ui/layout/LineBreaks.h"
#include "ui/skin/SkinFontFactory.h"
#include "ui/widgets/WrappedTextEditor.h"

#include "StyleTestSupport.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// "Please set Listening Position to "Character 100" for the best experience", as the Japanese translation
// says it, after its number.
const char* const listeningPosition = "2. \xe6\x9c\x80\xe9\x81\xa9\xe3\x81\xaa\xe4\xbd\x93\xe9\xa8\x93\xe3\x81\xae\xe3\x81\x9f\xe3\x82\x81\xe3\x81\xab\xe3\x80\x81"
                                      "\xe3\x83\xaa\xe3\x82\xb9\xe3\x83\x8b\xe3\x83\xb3\xe3\x82\xb0\xe3\x83\x9d\xe3\x82\xb8\xe3\x82\xb7\xe3\x83\xa7\xe3\x83\xb3"
                                      "\xe3\x82\x92\xe3\x80\x8c\xe3\x82\xad\xe3\x83\xa3\xe3\x83\xa9\xe3\x82\xaf\xe3\x82\xbf\xe3\x83\xbc\x31\x30\x30\xe3\x80\x8d"
                                      "\xe3\x81\xab\xe8\xa8\xad\xe5\xae\x9a\xe3\x81\x97\xe3\x81\xa6\xe3\x81\x8f\xe3\x81\xa0\xe3\x81\x95\xe3\x81\x84";

/** A read-only editor of `width` that wraps its text in the font, showing `text`. */
void setUp (WrappedTextEditor& editor, const juce::String& text, const juce::Font& font, int width)
{
    editor.setBorder ({});
    editor.setMultiLine (true, true);
    editor.setReadOnly (true);
    editor.setScrollbarsShown (false);
    editor.setFont (font);
    editor.setText (text, false);
    editor.setSize (width, 400);
}

/** The lines `editor` shows its text in. */
juce::StringArray linesShown (const juce::TextEditor& editor)
{
    // Each character's place, read back from the editor: a new line wherever the next character sits lower.
    juce::StringArray lines;
    int lineTop = -1;
    const auto shown = editor.getText();
    for (int i = 0; i < shown.length(); ++i)
    {
        const auto c = shown[i];
        if (c == '\r' || c == '\n')
            continue;
        const auto top = editor.getTextBounds ({ i, i + 1 }).getBounds().getY();
        if (top != lineTop)
        {
            lines.add ({});
            lineTop = top;
        }
        lines.getReference (lines.size() - 1) << juce::String::charToString (c);
    }
    return lines;
}

/** The lines a read-only editor of `width` shows `text` in, in the font. */
juce::StringArray linesShown (const juce::String& text, const juce::Font& font, int width)
{
    WrappedTextEditor editor;
    setUp (editor, text, font, width);
    return linesShown (editor);
}

class LineBreaks : public UiTest
{
};
} // namespace

TEST_F (LineBreaks, MayBreakBetweenTwoCharactersUnlessTheSecondBelongsToTheFirst)
{
    struct Case
    {
        const char* before;
        const char* after;
        bool mayBreak;
    };
    const Case cases[] = {
        { "\xe3\x81\x82", "\xe3\x81\x84", true },           // あ い
        { "\xe3\x80\x82", "\xe3\x81\x82", true },           // 。 あ
        { "\xe3\x81\x82", "\xe3\x80\x82", false },          // あ 。
        { "\xe3\x81\x82", "\xe3\x80\x81", false },          // あ 、
        { "\xe3\x83\xa9", "\xe3\x83\xbc", false },          // ラ ー
        { "\xe3\x82\xad", "\xe3\x83\xa3", false },          // キ ャ
        { "\xe3\x81\x8d", "\xe3\x82\x87", false },          // き ょ
        { "\xe3\x81\x9f", "\xe3\x81\xa3", false },          // た っ
        { "0", "\xe3\x80\x8d", false },                     // 0 」
        { "\xe3\x82\x92", "\xe3\x80\x8c", true },           // を 「
        { "\xe3\x80\x8c", "\xe3\x82\xad", false },          // 「 キ
        { "\xe3\x81\x82", "\xef\xbc\x81", false },          // あ ！
        { "e", "?", false },
        { "e", "x", false },
        { "1", "0", false },
        { "\xc3\xa9", "t", false },                         // é t
        { "t", "@", false },
        { "D", "\xe3\x82\x92", true },                      // D を
    };
    for (const auto& c : cases)
        EXPECT_EQ (mayBreakBetween (utf8 (c.before)[0], utf8 (c.after)[0]), c.mayBreak) << c.before << " " << c.after;
}

TEST_F (LineBreaks, ALongRunIsCutWhereALineMayBreakAndAShortWordBeforeItKeepsItCompany)
{
    const auto font = makeSkinBoldFont (10.0f, 0.1f, LanguageId::japanese);
    for (const int width : { 150, 200, 290, 366 })
    {
        const auto lines = linesShown (utf8 (listeningPosition), font, width);
        ASSERT_GT (lines.size(), 1) << width;
        EXPECT_TRUE (lines[0].startsWith ("2.") && lines[0].length() > 3) << width << ": " << lines[0];
        for (int i = 1; i < lines.size(); ++i)
            EXPECT_TRUE (mayBreakBetween (lines[i - 1].getLastCharacter(), lines[i][0]))
                << width << ": line " << i + 1 << " starts with " << lines[i].substring (0, 1);
        EXPECT_EQ (lines.joinIntoString ({}), utf8 (listeningPosition)) << width;
    }
}

TEST_F (LineBreaks, EachLineIsFilledAsFarAsItHasRoom)
{
    const auto font = makeSkinBoldFont (10.0f, 0.1f, LanguageId::japanese);
    const int width = 200;
    const auto lines = linesShown (utf8 (listeningPosition), font, width);
    // The editor's wrapping width: its width less its indent and the two pixels it keeps at the right.
    const auto room = (float) (width - 4 - 2);
    for (int i = 0; i + 1 < lines.size(); ++i)
    {
        EXPECT_LE (font.getStringWidthFloat (lines[i]), room + 0.5f) << i;
        // The next line's text up to the first place a line may break there would not have fitted.
        const auto& next = lines[i + 1];
        int count = 1;
        while (count < next.length() && ! mayBreakBetween (next[count - 1], next[count]))
            ++count;
        EXPECT_GT (font.getStringWidthFloat (lines[i] + next.substring (0, count)), room - 0.5f) << i;
    }
}

TEST_F (LineBreaks, TextsThatWrapAtSpacesAreLeftAsTheyAre)
{
    const auto font = makeSkinBoldFont (10.0f, 0.1f, LanguageId::english);
    const juce::String texts[] = {
        "2. Please set Listening Position to 100 Character for the best experience",
        utf8 ("Voulez-vous continuer\xc2\xa0?"),
        "One line\r\nand another\nand a third",
        "",
    };
    for (const auto& text : texts)
        EXPECT_EQ (breakLongRuns (text, font, 120.0f), text);
}

TEST_F (LineBreaks, AnEditorCutsTheTextItHoldsAgainForEachWidth)
{
    const auto font = makeSkinBoldFont (10.0f, 0.1f, LanguageId::japanese);
    const auto text = utf8 (listeningPosition) + "\r\n" + utf8 (listeningPosition);

    WrappedTextEditor editor;
    setUp (editor, text, font, 100);
    EXPECT_NE (editor.getText(), text);
    EXPECT_EQ (editor.getHeldText(), text);

    editor.setSize (300, 400);
    WrappedTextEditor fresh;
    setUp (fresh, text, font, 300);
    EXPECT_EQ (editor.getText(), fresh.getText());
    EXPECT_EQ (linesShown (editor), linesShown (fresh));
    EXPECT_EQ (editor.getHeldText(), text);
}

TEST_F (LineBreaks, ATextsOwnLineBreaksStayThroughEveryCut)
{
    // A text from the service may end its lines in any of the three ways.
    const auto font = makeSkinBoldFont (10.0f, 0.1f, LanguageId::japanese);
    for (const char* lineEnd : { "\r", "\n", "\r\n" })
    {
        const auto text = "First line" + juce::String (lineEnd) + utf8 (listeningPosition);
        WrappedTextEditor editor;
        setUp (editor, text, font, 120);
        for (const int width : { 300, 90, 200 })
        {
            editor.setSize (width, 400);
            const auto lines = linesShown (editor);
            ASSERT_GT (lines.size(), 1) << width;
            EXPECT_EQ (lines[0], "First line") << width;
            EXPECT_EQ (editor.getHeldText(), text) << width;
        }
    }
}

TEST_F (LineBreaks, AnEditorCutsAgainForANewFontWhenAsked)
{
    const auto latin = makeSkinBoldFont (10.0f, 0.1f, LanguageId::english);
    const auto japanese = makeSkinBoldFont (16.0f, 0.1f, LanguageId::japanese);
    WrappedTextEditor editor;
    setUp (editor, utf8 (listeningPosition), latin, 200);

    editor.applyFontToAllText (japanese, true);
    editor.rewrap();
    EXPECT_EQ (linesShown (editor), linesShown (utf8 (listeningPosition), japanese, 200));
}
