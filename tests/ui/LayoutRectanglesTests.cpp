/*
 * Pins the pixel rectangles the layout functions return. Fixed ones are compared through a table;
 * computed ones are checked with inputs that show the rounding, the argument order and the
 * reference point. The expected values fit a window 720 pixels wide, with its centre at 360.
 */
#include "ui/layout/LayoutRectangles.h"

#include "UiTestSupport.h"

using namespace tessary;

namespace
{
using Rect = juce::Rectangle<int>;

struct FixedCase
{
    const char* name;
    // A plain function pointer, so the table takes only functions without arguments that return an
    // integer rectangle.
    Rect (*function)();
    Rect expected;
};

const FixedCase fixedCases[] = {
    { "logo button", logoButtonBounds, { 17, 17, 120, 40 } },
    { "my-account button", myAccountButtonBounds, { 613, 34, 87, 11 } },
    { "language label", languageLabelBounds, { 609, 50, 92, 25 } },
    { "language selector", languageSelectorBounds, { 612, 70, 92, 25 } },
    { "confirm dialog", confirmDialogBounds, { 110, 75, 500, 60 } },
    { "message dialog", messageDialogBounds, { 85, 90, 550, 45 } },
    { "QR window", qrWindowBounds, { 161, 154, 397, 204 } },
    { "forced-update dialog", forcedUpdateDialogBounds, { 141, 192, 437, 147 } },
    { "release-notes dialog", releaseNotesDialogBounds, { 132, 155, 457, 232 } },
    { "web view", webViewBounds, { 17, 57, 686, 438 } },
};

// The anchor is a child of the parent and is declared after it, so it is destroyed first.
class Anchored : public tessary::test::UiTest
{
protected:
    juce::Component parent, anchor;

    Anchored() { parent.addAndMakeVisible (anchor); }
};
} // namespace

TEST (LayoutRectangles, FixedRectangles)
{
    for (const auto& c : fixedCases)
        EXPECT_EQ (c.function(), c.expected) << c.name;

    // Stands outside the table because its rectangle is made of floats.
    EXPECT_EQ (successIllustrationBounds(), juce::Rectangle<float> (355.0f, 67.0f, 315.0f, 407.0f));
}

TEST (LayoutRectangles, UpdateBannerIsCentredOnTheWindowAndTruncatesTheHalfWidth)
{
    // The banner is 60 wider than its content, and its left edge is 360 less half the width,
    // rounded down. For 300 that gives 360 wide and 360 - 180 = 180; for 700 it gives 760 wide and
    // 360 - 380 = -20.
    const struct
    {
        int contentWidth;
        Rect expected;
    } cases[] = {
        { 0, { 330, 5, 60, 54 } },
        { 601, { 30, 5, 661, 54 } }, // 661 / 2 = 330
        { 1, { 330, 5, 61, 54 } },
        { 300, { 180, 5, 360, 54 } },
        { 700, { -20, 5, 760, 54 } }, // wider than the window: it overhangs both edges alike
    };

    for (const auto& c : cases)
        EXPECT_EQ (updateBannerBounds (c.contentWidth), c.expected) << c.contentWidth;
}

TEST (LayoutRectangles, RowsEndTenPixelsBeforeTheRightEdge)
{
    // The width is whatever remains up to 710: 710 - 43 = 667, and nothing when the row starts at
    // 710.
    EXPECT_EQ (rowBoundsToRightMargin (43, 25, 116), Rect (43, 116, 667, 25)) << "x, height, y";
    EXPECT_EQ (rowBoundsToRightMargin (710, 30, 7), Rect (710, 7, 0, 30));
    EXPECT_EQ (rowBoundsToRightMargin (0, 1, 0), Rect (0, 0, 710, 1));
}

TEST (LayoutRectangles, InAppMessagePanel)
{
    EXPECT_EQ (inAppMessagePanelBounds (372, 225), Rect (518, 225, 188, 372)) << "height, then y";
    EXPECT_EQ (inAppMessagePanelBounds (0, 0), Rect (518, 0, 188, 0));
}

TEST_F (Anchored, BesideTheAnchorWithAThreePixelGap)
{
    anchor.setBounds (100, 40, 50, 20);
    // On the right, x is 100 + 50 + 3 = 153; on the left, the item's own size comes off as well:
    // 100 - 3 - 30 = 67. The offset counts from the anchor's top, 40 + 12 = 52.
    EXPECT_EQ (boundsBeside (anchor, 30, 12, false), Rect (153, 52, 30, 30));
    EXPECT_EQ (boundsBeside (anchor, 30, 12, true), Rect (67, 52, 30, 30));
    EXPECT_EQ (boundsBeside (anchor, 10, -5, true), Rect (87, 35, 10, 10)) << "a negative offset lifts it";
}

TEST_F (Anchored, BelowTheAnchorsCentreLine)
{
    anchor.setBounds (141, 192, 437, 147);
    // The centre is 141 + 437 / 2 = 359, less half of 30 gives 344. Only x is centred; y is the
    // anchor's top plus the offset, 192 + 130 = 322.
    EXPECT_EQ (boundsBelowCentre (anchor, 30, 130), Rect (344, 322, 30, 30));

    // Odd widths and sizes truncate: centre 100 + 51 / 2 = 125, then 125 - 25 / 2 = 113.
    anchor.setBounds (100, 10, 51, 20);
    EXPECT_EQ (boundsBelowCentre (anchor, 25, 0), Rect (113, 10, 25, 25));
}

TEST_F (Anchored, AnchorsAreReadInTheirParentsCoordinates)
{
    parent.setBounds (200, 300, 400, 400);
    anchor.setBounds (100, 40, 50, 20);
    // Adding the parent's position would have given 353 and 352.
    EXPECT_EQ (boundsBeside (anchor, 30, 12, false), Rect (153, 52, 30, 30)) << "not moved by the parent's place";
}
