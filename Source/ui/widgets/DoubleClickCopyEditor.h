#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** A text editor that copies what a double click selects (a word; with three clicks the line, with more the
    whole text) to the system clipboard, so a user can take a promotion code with one gesture. An editor
    that shows a password character copies nothing. Message thread. */
class DoubleClickCopyEditor : public juce::TextEditor
{
public:
    explicit DoubleClickCopyEditor (const juce::String& componentName);

    void mouseDoubleClick (const juce::MouseEvent& event) override;
};
} // namespace tessary
