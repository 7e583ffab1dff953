#include "ui/dialogs/DialogWithButtonHorizontal.h"

#include "ui/layout/TextFit.h"

namespace tessary
{
DialogWithButtonHorizontal::DialogWithButtonHorizontal() = default;

void DialogWithButtonHorizontal::resized()
{
    auto area = getLocalBounds();
    cutAllSides (area, 4);
    area.removeFromBottom (5);

    place (messageTextEditor, area.removeFromTop (20));
    area.removeFromTop (5);

    const auto linkRow = area.removeFromTop (40);
    const auto width = getFittedButtonWidth (linkButton, linkRow.getHeight(), juce::jmax (35, getTextWidth (linkButton)));
    const auto x = area.getWidth() / 2 - width / 2;
    place (linkButton, linkRow.withX (x).withWidth (width));
}
} // namespace tessary
