#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/*  The text-editor style routines: each gives one editor its font (applied to all its text and made its
    current font, its lines spaced as the font's face asks), colours, justification and, for some, editability. Screens call them right after putting
    ZORVATextEditorLNF on the editor, and again on every text refresh, so the fonts follow "UILanguage".
    Colours a routine does not name stay as they were. Message thread.

        routine                          font                      text        ground
        styleAdaptiveEntryEditor         Lato Regular 9.7 / 14     white       black, outline 0xff8b7245
        styleEntryEditor                 Lato Regular 14           white       black, outline 0xff8b7245
        styleNameEditor                  Lato Regular 14           white       black
        styleQRInfoEditor                Lato Bold 11              black       transparent
        styleQRStatusEditor              Lato Regular 11, 0.11     0xff5da4c0  transparent
        styleInfoEditorBold17            Lato Bold 17, 0.1         white       transparent
        styleHeadlineEditor              Lato Black 22, 0.11       white       transparent
        styleInfoEditorBold10            Lato Bold 10, 0.1         white       transparent
        styleInfoEditorRegular12         Lato Regular 12, 0.1      white       transparent
        styleInfoEditorBold12            Lato Bold 12, 0.1         white       transparent
        styleReleaseNotesMessageEditor   Lato Regular 13, 0.05     black       transparent
        styleReleaseNotesSubTitleEditor  Lato Bold 12, 0.11        0xff808080  transparent
*/

/** An entry field: 9.7 pixels while empty (so its placeholder fits), 14 once it holds text; editable; a
    border on every side of (height / the editor's text height) × 3. */
void styleAdaptiveEntryEditor (juce::TextEditor& editor, const juce::ValueTree& appState, int height);
void styleEntryEditor (juce::TextEditor& editor, const juce::ValueTree& appState, int height);
void styleNameEditor (juce::TextEditor& editor, const juce::ValueTree& appState);
void styleQRInfoEditor (juce::TextEditor& editor, const juce::ValueTree& appState);
void styleQRStatusEditor (juce::TextEditor& editor, const juce::ValueTree& appState);
void styleInfoEditorBold17 (juce::TextEditor& editor, const juce::ValueTree& appState);
void styleHeadlineEditor (juce::TextEditor& editor, const juce::ValueTree& appState);
void styleInfoEditorBold10 (juce::TextEditor& editor, const juce::ValueTree& appState);
void styleInfoEditorRegular12 (juce::TextEditor& editor, const juce::ValueTree& appState);
void styleInfoEditorBold12 (juce::TextEditor& editor, const juce::ValueTree& appState);

/** The release notes: selectable and scrollable, but read-only (the notes are the service's text, not the
    user's). */
void styleReleaseNotesMessageEditor (juce::TextEditor& editor, const juce::ValueTree& appState);
void styleReleaseNotesSubTitleEditor (juce::TextEditor& editor, const juce::ValueTree& appState);
} // namespace tessary
