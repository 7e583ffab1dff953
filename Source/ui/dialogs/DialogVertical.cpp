#include "ui/dialogs/DialogVertical.h"

#include "ui/layout/TextFit.h"

namespace tessary
{
namespace
{
constexpr int linkHeight = 15;
} // namespace

DialogVertical::DialogVertical() = default;

void DialogVertical::resized()
{
    auto area = getLocalBounds();
    cutAllSides (area, 4);
    area.removeFromBottom (5);

    const auto width = getFittedButtonWidth (linkButton, linkHeight, juce::jmax (35, getTextWidth (linkButton)));
    place (linkButton, area.removeFromBottom (linkHeight).withWidth (width).translated (5, 0));
    place (messageTextEditor, area);
}
} // namespace tessary
