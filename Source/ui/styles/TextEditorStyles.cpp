/*
 * Sets up text editors by role: each public routine picks a font for the interface language and
 * passes it, with colours, to a few shared helpers. The helpers change the text already in the
 * editor as well as the settings for text added later, so a routine works before or after the text
 * is set. Where a routine calls a group helper and then sets a colour again, the later call wins,
 * so that order matters. Nothing is remembered between calls; a change of language shows only when
 * the routine is called again.
 */
#include "ui/styles/TextEditorStyles.h"

#include "ui/skin/SkinFontFactory.h"

namespace tessary
{
namespace
{
// White with an alpha of 0, so whatever lies behind the editor shows through.
const juce::Colour transparent (0x00ffffff);
const juce::Colour white (0xffffffff);
const juce::Colour black (0xff000000);

// Says whether applyFont calls the editor's setFont before it restyles the existing text.
enum class SetFont
{
    no,
    yes
};

void applyFont (juce::TextEditor& editor, const juce::Font& font, SetFont setFont)
{
    // Before the font: the editor lays its lines out again when the font changes, not when the spacing does.
    editor.setLineSpacing (getSkinLineSpacing (font));
    if (setFont == SetFont::yes)
        editor.setFont (font);
    // The `true` also makes this the editor's current font, so text added later takes it with
    // either value of `setFont`.
    editor.applyFontToAllText (font, true);
}

// Text already in the editor carries its own colour, so setting the colour id alone would reach
// only text added later; the second call recolours what is there.
void setTextColour (juce::TextEditor& editor, juce::Colour colour)
{
    editor.setColour (juce::TextEditor::textColourId, colour);
    editor.applyColourToAllText (colour, true);
}

// The framework keeps one outline colour for an editor without keyboard focus and another for one
// with it, so both are set.
void setGround (juce::TextEditor& editor, juce::Colour background, juce::Colour outline, juce::Colour focusedOutline)
{
    editor.setColour (juce::TextEditor::backgroundColourId, background);
    editor.setColour (juce::TextEditor::outlineColourId, outline);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, focusedOutline);
}

/** The plain white texts on transparent ground of the read-only screens. */
void styleInfoText (juce::TextEditor& editor, const juce::Font& font)
{
    applyFont (editor, font, SetFont::no);
    setTextColour (editor, white);
    setGround (editor, transparent, transparent, transparent);
    editor.setColour (juce::TextEditor::shadowColourId, transparent);
    // With a transparent highlight, a selection shows no coloured ground behind the text.
    editor.setColour (juce::TextEditor::highlightColourId, transparent);
    editor.setJustification (juce::Justification::left);
}

/** The read-only texts of the release notes on transparent ground: selected text keeps its colour on white. */
void styleReleaseNotesText (juce::TextEditor& editor, const juce::Font& font, juce::Colour colour)
{
    applyFont (editor, font, SetFont::yes);
    setTextColour (editor, colour);
    setGround (editor, transparent, transparent, transparent);
    editor.setColour (juce::TextEditor::highlightedTextColourId, colour);
    editor.setColour (juce::TextEditor::highlightColourId, white);
    editor.setColour (juce::CaretComponent::caretColourId, white);
    editor.setJustification (juce::Justification::left);
    // The routine makes the editor read-only itself, whereas styleInfoText leaves that flag as it
    // finds it.
    editor.setReadOnly (true);
}

// Shared by both entry routines, which differ only in the font height they pass. The font goes on
// first, because the border at the end is worked out from the text height that this font produces.
void styleEntry (juce::TextEditor& editor, const juce::ValueTree& appState, int height, float fontHeight)
{
    applyFont (editor, makeSkinRegularFont (fontHeight, 0.0f, getUiLanguage (appState)), SetFont::yes);
    setTextColour (editor, white);
    // The outline shows only while the field lacks keyboard focus; with focus it is transparent.
    setGround (editor, black, juce::Colour (0xff8b7245), transparent);
    editor.setColour (juce::CaretComponent::caretColourId, white);
    editor.setJustification (juce::Justification::centred);
    editor.setReadOnly (false);

    // The text height is 0 until the editor has laid out a line; the border then stays 0.
    const auto border = editor.getTextHeight() > 0 ? height / editor.getTextHeight() * 3 : 0;
    // The division is in whole numbers and comes before the multiplication: a height of 40 over a
    // text height of 17 gives 2, so the border is 6. A text taller than `height` gives 0.
    editor.setBorder ({ border, border, border, border });
}
} // namespace

void styleAdaptiveEntryEditor (juce::TextEditor& editor, const juce::ValueTree& appState, int height)
{
    // Emptiness is tested once, at the call, so the caller must call again when the field goes
    // from empty to filled or back for the size to follow.
    styleEntry (editor, appState, height, editor.isEmpty() ? 9.7f : 14.0f);
}

void styleEntryEditor (juce::TextEditor& editor, const juce::ValueTree& appState, int height)
{
    styleEntry (editor, appState, height, 14.0f);
}

void styleNameEditor (juce::TextEditor& editor, const juce::ValueTree& appState)
{
    applyFont (editor, makeSkinRegularFont (14.0f, 0.0f, getUiLanguage (appState)), SetFont::yes);
    setTextColour (editor, white);
    // Both outlines are transparent, so unlike the entry fields this one shows no frame with or
    // without focus.
    setGround (editor, black, transparent, transparent);
    editor.setColour (juce::CaretComponent::caretColourId, white);
    editor.setJustification (juce::Justification::left);
    editor.setReadOnly (false);
}

void styleQRInfoEditor (juce::TextEditor& editor, const juce::ValueTree& appState)
{
    // Without a border the text starts right at the editor's edge.
    editor.setBorder ({ 0, 0, 0, 0 });
    applyFont (editor, makeSkinBoldFont (11.0f, 0.0f, getUiLanguage (appState)), SetFont::yes);
    setTextColour (editor, black);
    setGround (editor, transparent, transparent, transparent);
    editor.setColour (juce::TextEditor::highlightColourId, transparent);
    editor.setColour (juce::TextEditor::highlightedTextColourId, transparent);
    editor.setColour (juce::TextEditor::shadowColourId, transparent);
    // styleQRWindow sets left justification straight after this call, so there the centring does
    // not last.
    editor.setJustification (juce::Justification::centred);
}

void styleQRStatusEditor (juce::TextEditor& editor, const juce::ValueTree& appState)
{
    applyFont (editor, makeSkinRegularFont (11.0f, 0.11f, getUiLanguage (appState)), SetFont::yes);
    setTextColour (editor, juce::Colour (0xff5da4c0));
    setGround (editor, transparent, transparent, transparent);
    editor.setColour (juce::TextEditor::shadowColourId, transparent);
    editor.setJustification (juce::Justification::horizontallyCentred);
}

void styleInfoEditorBold17 (juce::TextEditor& editor, const juce::ValueTree& appState)
{
    styleInfoText (editor, makeSkinBoldFont (17.0f, 0.1f, getUiLanguage (appState)));
    // Must follow styleInfoText, which makes the highlight transparent. The alpha 0x33 is 51 of
    // 255, so selected text lies on black at 0.2.
    editor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x33000000));
}

void styleHeadlineEditor (juce::TextEditor& editor, const juce::ValueTree& appState)
{
    styleInfoText (editor, makeSkinBlackFont (22.0f, 0.11f, getUiLanguage (appState)));
}

void styleInfoEditorBold10 (juce::TextEditor& editor, const juce::ValueTree& appState)
{
    styleInfoText (editor, makeSkinBoldFont (10.0f, 0.1f, getUiLanguage (appState)));
}

void styleInfoEditorRegular12 (juce::TextEditor& editor, const juce::ValueTree& appState)
{
    styleInfoText (editor, makeSkinRegularFont (12.0f, 0.1f, getUiLanguage (appState)));
}

void styleInfoEditorBold12 (juce::TextEditor& editor, const juce::ValueTree& appState)
{
    styleInfoText (editor, makeSkinBoldFont (12.0f, 0.1f, getUiLanguage (appState)));
}

void styleReleaseNotesMessageEditor (juce::TextEditor& editor, const juce::ValueTree& appState)
{
    styleReleaseNotesText (editor, makeSkinRegularFont (13.0f, 0.05f, getUiLanguage (appState)), black);
    // Shows the cursor of the component around the editor instead of the text editor's own.
    editor.setMouseCursor (juce::MouseCursor::ParentCursor);
    editor.setScrollbarsShown (true);
    editor.setInterceptsMouseClicks (true, true);
    // The second `true` wraps long lines at words, so the notes need only scroll vertically.
    editor.setMultiLine (true, true);
}

void styleReleaseNotesSubTitleEditor (juce::TextEditor& editor, const juce::ValueTree& appState)
{
    styleReleaseNotesText (editor, makeSkinBoldFont (12.0f, 0.11f, getUiLanguage (appState)), juce::Colour (0xff808080));
    editor.setScrollbarsShown (false);
    // The subtitle itself takes no clicks, though its child components still may.
    editor.setInterceptsMouseClicks (false, true);
    editor.setMultiLine (false);
}
} // namespace tessary
