/*
 * Lets the framework's double click make its selection first, then copies that selection; an empty
 * selection leaves the clipboard as it was.
 */
#include "ui/widgets/DoubleClickCopyEditor.h"

namespace tessary
{
DoubleClickCopyEditor::DoubleClickCopyEditor (const juce::String& componentName) : juce::TextEditor (componentName)
{
}

void DoubleClickCopyEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    juce::TextEditor::mouseDoubleClick (event);

    if (getPasswordCharacter() != 0)
        return;

    if (const auto selected = getHighlightedText(); selected.isNotEmpty())
        juce::SystemClipboard::copyTextToClipboard (selected);
}
} // namespace tessary
