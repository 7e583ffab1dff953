#include "ui/widgets/WrappedTextEditor.h"

#include "ui/layout/LineBreaks.h"

namespace tessary
{
namespace
{
constexpr int rightEdgeSpace = 2; // the framework's editor wraps its text this far short of its right edge
} // namespace

WrappedTextEditor::WrappedTextEditor (const juce::String& componentName) : juce::TextEditor (componentName)
{
}

void WrappedTextEditor::setText (const juce::String& text, bool sendTextChangeMessage)
{
    heldText = text;
    showHeldText (sendTextChangeMessage);
}

void WrappedTextEditor::rewrap()
{
    showHeldText (false);
}

void WrappedTextEditor::showHeldText (bool sendTextChangeMessage)
{
    // A single line, or an editor not laid out yet, shows its text as it is.
    const auto shown = isMultiLine() && getWidth() > 0 ? breakLongRuns (heldText, getFont(), getWrappingWidth())
                                                       : heldText;
    juce::TextEditor::setText (shown, sendTextChangeMessage);
}

void WrappedTextEditor::resized()
{
    juce::TextEditor::resized();
    rewrap();
}

float WrappedTextEditor::getWrappingWidth()
{
    // The width its viewport shows, less its indent and the space it keeps at the right.
    for (auto* child : getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            return (float) juce::jmax (1, viewport->getMaximumVisibleWidth() - getLeftIndent() - rightEdgeSpace);
    return 1.0f;
}
} // namespace tessary
