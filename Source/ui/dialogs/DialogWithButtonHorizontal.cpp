#include "ui/dialogs/DialogWithButtonHorizontal.h"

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

    const auto width = juce::jmax (35, getTextWidth (linkButton));
    const auto x = area.getWidth() / 2 - width / 2;
    place (linkButton, area.removeFromTop (40).withX (x).withWidth (width));
}
} // namespace tessary
