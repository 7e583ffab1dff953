#include "ui/widgets/AddressField.h"

namespace tessary
{
AddressField::AddressField (const juce::String& componentName) : juce::TextEditor (componentName)
{
    setMultiLine (false);
    setReadOnly (true);
    setCaretVisible (false);
    setScrollbarsShown (false);
    // Copy through the menu too, for a user who does not know the double click.
    setPopupMenuEnabled (true);
    setSelectAllWhenFocused (true);
}

void AddressField::setAddress (const juce::String& address)
{
    // The framework leaves the caret, and the view, at the end of a new text.
    setText (address, false);
    setCaretPosition (0);
}

void AddressField::mouseDoubleClick (const juce::MouseEvent&)
{
    // Not the framework's word under the pointer: an address is cut into words at every "/", "." and "=".
    selectAll();
    copy();
}
} // namespace tessary
