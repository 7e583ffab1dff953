#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** A multi-line text editor for a text that the program gives and the user reads: it wraps the text at its
    width and cuts a run without spaces (a Japanese sentence) only where a line may break (see LineBreaks).

    The text it shows carries the line breaks that layout placed for its present width, font and border, and
    changes whenever those change; the text it was given does not. So code reads getHeldText(), never
    getText(): a decision made on the shown text would change with the window's language or a name's script.

    @code
    editor.setText (warning, false);
    if (editor.getHeldText() == warning) ...
    @endcode

    Its owner sets it read-only and multi-line, as it wants it; a single-line editor shows its text as given.
    Message thread. */
class WrappedTextEditor : public juce::TextEditor
{
public:
    explicit WrappedTextEditor (const juce::String& componentName = {});

    /** Holds `text` and shows it cut for the room the editor has now. Every text this editor shows comes in
        here: it takes the place of the framework's setText. */
    void setText (const juce::String& text, bool sendTextChangeMessage = true);

    /** The text last given to setText, without the breaks that layout placed. */
    const juce::String& getHeldText() const noexcept { return heldText; }

    /** Cuts the held text again for the room the editor has now: after a change of its font or indents, which
        the framework does not report. A change of its size or border does this by itself. */
    void rewrap();

    void resized() override;

private:
    juce::String heldText;

    void showHeldText (bool sendTextChangeMessage);
    float getWrappingWidth();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrappedTextEditor)
};
} // namespace tessary
