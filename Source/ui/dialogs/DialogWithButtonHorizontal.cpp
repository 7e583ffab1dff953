#include "ui/dialogs/DialogWithButtonHorizontal.h"

#include "ui/layout/TextFit.h"

namespace tessary
{
namespace
{
constexpr int margin = 4;
constexpr int gap = 5;
} // namespace

DialogWithButtonHorizontal::DialogWithButtonHorizontal() = default;

void DialogWithButtonHorizontal::resized()
{
    auto area = getLocalBounds();
    cutAllSides (area, margin);
    area.removeFromBottom (gap);

    // The editor wraps at its width, so it takes that width before its text height is read.
    place (messageTextEditor, area.withHeight (minimumMessageHeight));
    place (messageTextEditor, area.removeFromTop (getMessageHeight()));
    area.removeFromTop (gap);

    const auto linkRow = area.removeFromTop (40);
    const auto width = getFittedButtonWidth (linkButton, linkRow.getHeight(), juce::jmax (35, getTextWidth (linkButton)));
    const auto x = area.getWidth() / 2 - width / 2;
    place (linkButton, linkRow.withX (x).withWidth (width));
}

int DialogWithButtonHorizontal::getMessageHeight() const
{
    // The editor draws its text below its border and top indent, so the row holds those as well.
    const auto textHeight = messageTextEditor.getTextHeight() + messageTextEditor.getBorder().getTopAndBottom()
                            + messageTextEditor.getTopIndent();
    return juce::jmax (minimumMessageHeight, textHeight);
}

int DialogWithButtonHorizontal::getNeededHeight() const
{
    return 2 * margin + getMessageHeight() + gap + linkHeight + gap;
}
} // namespace tessary
