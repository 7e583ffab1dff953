#include "ui/dialogs/DialogVertical.h"

#include "ui/layout/TextFit.h"

namespace tessary
{
namespace
{
constexpr int margin = 4;
constexpr int bottomSpace = 5;
constexpr int linkHeight = 15;
// Between the message's last line and the link's row: without it the link reads as one more line of the text.
constexpr int messageToLinkGap = 5;
} // namespace

DialogVertical::DialogVertical() = default;

void DialogVertical::resized()
{
    auto area = getLocalBounds();
    cutAllSides (area, margin);
    area.removeFromBottom (bottomSpace);

    const auto width = getFittedButtonWidth (linkButton, linkHeight, juce::jmax (35, getTextWidth (linkButton)));
    place (linkButton, area.removeFromBottom (linkHeight).withWidth (width).translated (5, 0));
    place (messageTextEditor, area);
}

int DialogVertical::getNeededHeight() const
{
    // The editor's text height runs from below its border (its top indent included) to its last line. The
    // styles centre the message in the room above the link row, which shares what is left below the text with
    // the top: the row is given the gap twice.
    const auto messageRow = messageTextEditor.getBorder().getTopAndBottom() + messageTextEditor.getTextHeight();
    return 2 * margin + messageRow + 2 * messageToLinkGap + linkHeight + bottomSpace;
}
} // namespace tessary
