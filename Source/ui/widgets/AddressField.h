#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** A read-only field of one line that shows a web address for the user to copy whole. A long address runs on
    past the field's end, never broken over lines, and scrolls sideways as the user selects along it or moves
    through it with the arrow keys. The first click into the field selects the whole address; a double click
    selects it and copies it to the system clipboard; the right-click menu and the keyboard copy what is
    selected. The copied text is the address exactly as it was given. Message thread. */
class AddressField : public juce::TextEditor
{
public:
    explicit AddressField (const juce::String& componentName);

    /** Shows `address`, scrolled to its start. */
    void setAddress (const juce::String& address);

    /** Selects the whole address and copies it to the system clipboard. */
    void mouseDoubleClick (const juce::MouseEvent& event) override;
};
} // namespace tessary
