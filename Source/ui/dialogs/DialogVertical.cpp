#include "ui/dialogs/DialogVertical.h"

namespace tessary
{
DialogVertical::DialogVertical() = default;

void DialogVertical::resized()
{
    auto area = getLocalBounds();
    cutAllSides (area, 4);
    area.removeFromBottom (5);

    const auto width = juce::jmax (35, getTextWidth (linkButton));
    place (linkButton, area.removeFromBottom (15).withWidth (width).translated (5, 0));
    place (messageTextEditor, area);
}
} // namespace tessary
