/*
 * Gives the screens their rectangles, some fixed and some computed from arguments. The computed
 * ones keep no link to what they were measured from, so a caller has to ask again after the
 * content or the anchor changes. Nothing is clamped to the window.
 */
#include "ui/layout/LayoutRectangles.h"

namespace tessary
{
namespace
{
constexpr int windowCentreX = 360;
constexpr int rightMargin = 710; // 10 pixels before the right edge of the 720-pixel window
constexpr int anchorGap = 3;
} // namespace

juce::Rectangle<int> logoButtonBounds() { return { 17, 17, 120, 40 }; }
juce::Rectangle<int> myAccountButtonBounds() { return { 613, 34, 87, 11 }; }
juce::Rectangle<int> languageLabelBounds() { return { 609, 50, 92, 25 }; }
juce::Rectangle<int> languageSelectorBounds() { return { 612, 70, 92, 25 }; }
juce::Rectangle<int> confirmDialogBounds() { return { 110, 75, 500, 60 }; }
juce::Rectangle<int> messageDialogBounds() { return { 85, 90, 550, 45 }; }
juce::Rectangle<int> qrWindowBounds() { return { 161, 154, 397, 204 }; }
juce::Rectangle<int> forcedUpdateDialogBounds() { return { 141, 192, 437, 147 }; }
juce::Rectangle<int> releaseNotesDialogBounds() { return { 132, 155, 457, 232 }; }
juce::Rectangle<int> webViewBounds() { return { 17, 57, 686, 438 }; }
juce::Rectangle<float> successIllustrationBounds() { return { 355.0f, 67.0f, 315.0f, 407.0f }; }

juce::Rectangle<int> updateBannerBounds (const int& contentWidth)
{
    // Content 200 wide gives a banner 260 wide from x = 230 to 490.
    const int width = contentWidth + 60;
    return { windowCentreX - width / 2, 5, width, 54 };
}

juce::Rectangle<int> rowBoundsToRightMargin (int x, int height, int y)
{
    // From x = 17 the row is 693 wide; an x beyond rightMargin gives a negative width.
    return { x, y, rightMargin - x, height };
}

juce::Rectangle<int> inAppMessagePanelBounds (int height, int y)
{
    return { 518, y, 188, height };
}

juce::Rectangle<int> boundsBelowCentre (const juce::Component& anchor, int size, int offset)
{
    const auto bounds = anchor.getBounds();
    // An anchor at x = 100, 51 wide, has its centre at 125, so a square of 20 starts at 115.
    const int centreX = bounds.getX() + bounds.getWidth() / 2;
    return { centreX - size / 2, bounds.getY() + offset, size, size };
}

juce::Rectangle<int> boundsBeside (const juce::Component& anchor, int size, int offset, bool toTheLeft)
{
    const auto bounds = anchor.getBounds();
    // For an anchor from 100 to 150 and a size of 20, x is 77 on the left and 153 on the right.
    const int x = toTheLeft ? bounds.getX() - size - anchorGap : bounds.getRight() + anchorGap;
    return { x, bounds.getY() + offset, size, size };
}
} // namespace tessary
