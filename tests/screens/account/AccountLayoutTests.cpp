/*
 * Checks the account screen's geometry as plain integer rectangles, without creating a component.
 * The content area cut from the screen feeds the column and footer layouts. The row tests instead
 * take literal strips equal to the column's expected rows, so moving a row in the column calls for
 * updating those literals too. Width helpers turn measured text widths into control widths, which
 * are then passed to the row layouts. The dialog and in-app panel tests cover the space left
 * around the controls.
 */
#include "screens/account/AccountLayout.h"

#include <gtest/gtest.h>

namespace tessary::accountLayout
{
namespace
{
using Rect = juce::Rectangle<int>;

const Rect screen { 0, 0, 720, 512 };

// Only the left 43 and top 80 are removed: 43 + 677 = 720 and 80 + 432 = 512, so the area still
// touches the right and bottom screen edges.
TEST (AccountLayout, ContentAreaLeavesTheHeaderAndTheLeftMargin)
{
    EXPECT_EQ (contentArea (screen), Rect (43, 80, 677, 432));
}

TEST (AccountLayout, ColumnWithProfilesStacksEveryRow)
{
    // The flag is true when there are no profiles. Rows keep a width of 720 although the content
    // area is 677 wide, so they run past its right edge.
    const auto column = layOutColumn (contentArea (screen), false);
    // A heading sits 2 above its control and groups are 10 apart: the profile selector ends at 135
    // + 34 = 169 and the EQ headings start at 179. The button strip follows the count by 8.
    const std::vector<std::pair<const char*, std::pair<Rect, Rect>>> rows {
        { "headline", { column.headline, { 43, 80, 720, 34 } } },
        { "profile heading", { column.profileLabel, { 43, 116, 720, 17 } } },
        { "profile selector", { column.profileSelector, { 43, 135, 720, 34 } } },
        { "EQ headings", { column.hpeqLabel, { 43, 179, 720, 17 } } },
        { "EQ selectors", { column.hpeqSelector, { 43, 198, 720, 34 } } },
        { "count heading", { column.imagesLeftLabel, { 43, 242, 720, 17 } } },
        { "count", { column.imagesLeftInfo, { 43, 261, 720, 17 } } },
        { "button strip", { column.buttonStrip, { 43, 286, 720, 30 } } },
    };
    for (const auto& [name, bounds] : rows)
        EXPECT_EQ (bounds.first, bounds.second) << name;
}

TEST (AccountLayout, ColumnWithoutProfilesLeavesOutTheChoices)
{
    // The count moves up into the place of the profile heading at 116, and the omitted selectors
    // stay empty rectangles.
    const auto column = layOutColumn (contentArea (screen), true);
    EXPECT_EQ (column.headline, Rect (43, 80, 720, 34));
    EXPECT_EQ (column.imagesLeftLabel, Rect (43, 116, 720, 17));
    EXPECT_EQ (column.imagesLeftInfo, Rect (43, 135, 720, 17));
    EXPECT_EQ (column.buttonStrip, Rect (43, 160, 720, 30));
    EXPECT_TRUE (column.profileSelector.isEmpty());
    EXPECT_TRUE (column.hpeqSelector.isEmpty());
}

TEST (AccountLayout, RefreshButtonSitsBesideTheHeadline)
{
    const auto row = layOutHeadlineRow ({ 43, 80, 720, 34 }, 180.0f, 70.0f);
    EXPECT_EQ (row.headline, Rect (43, 80, 180, 34));
    EXPECT_EQ (row.refreshButton, Rect (235, 92, 70, 20));
}

TEST (AccountLayout, ProfileRowPlacesSelectorAndButtons)
{
    // The selector is inset by 3 and ends at 182; gaps of 18 and 9 follow. The 20 high buttons are
    // centred in the 34 high row: 135 + 7 = 142.
    const auto row = layOutProfileRow ({ 43, 135, 720, 34 }, 100.0f, 120.0f);
    EXPECT_EQ (row.selector, Rect (46, 135, 136, 34));
    EXPECT_EQ (row.manageButton, Rect (200, 142, 100, 20));
    EXPECT_EQ (row.retakeButton, Rect (309, 142, 120, 20));
}

TEST (AccountLayout, EqRowsAlignThePresetHeadingAndSelector)
{
    const auto headings = layOutEqHeadingsRow ({ 43, 179, 720, 17 }, 150.0f, 80.0f);
    EXPECT_EQ (headings.hpeqLabel, Rect (43, 179, 150, 17));
    EXPECT_EQ (headings.presetEqLabel, Rect (203, 179, 80, 17));

    // The preset selector's x comes from the heading's right edge, 193 + 18 = 211, so the headings
    // row must be laid out first.
    const auto presetX = headings.hpeqLabel.getRight() + 18;
    const auto selectors = layOutEqSelectorsRow ({ 43, 198, 720, 34 }, hpeqBoxWidth (150.0f), 140.0f, presetX);
    EXPECT_EQ (selectors.hpeqSelector, Rect (46, 198, 150, 34));
    EXPECT_EQ (selectors.presetEqSelector, Rect (211, 198, 140, 34));
}

TEST (AccountLayout, NarrowEqHeadingStillGivesTheSelector136)
{
    const std::vector<std::pair<float, float>> cases { { 40.0f, 136.0f }, { 136.0f, 136.0f }, { 200.0f, 200.0f } };
    for (const auto& [heading, expected] : cases)
        EXPECT_EQ (hpeqBoxWidth (heading), expected) << heading;
}

TEST (AccountLayout, WithoutProfilesTheNewProfileButtonTakesTheStrip)
{
    EXPECT_EQ (layOutRetakeStrip ({ 43, 160, 720, 30 }, 190.0f), Rect (52, 160, 190, 30));
}

TEST (AccountLayout, FooterRowEndsAt711WhateverTheTexts)
{
    struct Case
    {
        float version, faqText, supportText;
        int start;
    };
    // The 36 is the gaps of 18 and 9 plus the 9 left at the right edge. In the first case both
    // links take their minimum widths: 720 - (40 + 60 + 80 + 36) = 504.
    const std::vector<Case> cases { { 40, 50, 30, 504 }, { 57, 88, 100, 720 - (57 + 88 + 135 + 36) },
                                    { 0, 0, 0, 720 - (60 + 80 + 36) } };
    for (const auto& c : cases)
    {
        const auto row = layOutFooterRow (contentArea (screen), c.version, faqWidth (c.faqText),
                                          supportWidth (c.supportText), 18.0f);
        EXPECT_EQ (row.versionLabel.getX(), c.start);
        EXPECT_EQ (row.versionLabel.getY(), 475);
        EXPECT_EQ (row.faqButton.getX(), row.versionLabel.getRight() + 18);
        EXPECT_EQ (row.supportButton.getX(), row.faqButton.getRight() + 9);
        EXPECT_EQ (row.supportButton.getRight(), 711) << c.version << " " << c.faqText << " " << c.supportText;
        EXPECT_EQ (row.supportButton.getHeight(), 20);
    }
}

TEST (AccountLayout, FooterLinksHaveTheirMinimumWidths)
{
    EXPECT_EQ (faqWidth (50.0f), 60.0f);
    EXPECT_EQ (faqWidth (75.0f), 75.0f);
    // The support link adds 35 to its text width before the minimum of 80 applies: 30 gives 65,
    // raised to 80, while 60 gives 95.
    EXPECT_EQ (supportWidth (30.0f), 80.0f);
    EXPECT_EQ (supportWidth (60.0f), 95.0f);
}

TEST (AccountLayout, DialogsSitBelowTheColumnsControlsOrBelowTheQrWindow)
{
    // The column from x 43 up to 10 short of the in-app panel at 518; 10 below the lowest control (the count
    // at 278 with profiles, the new-profile button at 190 without), down to 10 above the footer at 475.
    struct Case
    {
        bool qrVisible;
        int lowestControl, contentHeight;
        Rect expected;
    };
    // Content taller than the space is cut to it: from 288 down to 465 leaves 177. With the QR
    // window visible the dialog starts at 358 whatever the lowest control is, and its height stops
    // at 100.
    const std::vector<Case> cases {
        { false, 278, 55, { 43, 288, 465, 55 } },  { false, 278, 400, { 43, 288, 465, 177 } },
        { false, 190, 70, { 43, 200, 465, 70 } },  { false, 190, 400, { 43, 200, 465, 265 } },
        { true, 278, 55, { 43, 358, 465, 55 } },   { true, 190, 200, { 43, 358, 465, 100 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (dialogBounds (dialogArea (c.qrVisible, 358, c.lowestControl), c.contentHeight), c.expected)
            << c.qrVisible << " " << c.lowestControl << " " << c.contentHeight;
}

TEST (AccountLayout, InAppPanelStartsAt100AndStopsAboveTheSupportLink)
{
    EXPECT_EQ (inAppPanelBounds (120.5f, 20), Rect (518, 100, 188, 120));
    // The top stays at 100 and the height is capped at 372, so the panel ends at 472, above the
    // footer's 475.
    EXPECT_EQ (inAppPanelBounds (400.0f, 20), Rect (518, 100, 188, 372));
}

TEST (AccountLayout, InAppPanelStartsBelowAControlReachingIntoItsColumn)
{
    struct Case
    {
        std::vector<Rect> controls;
        Rect expected;
    };
    // A right edge of exactly 518 doesn't count as overlap. One pixel more moves the top to 5
    // below the control, 142 + 20 + 5 = 167, with the height kept. In the last case the lower
    // control ends at x 446, so its bottom at 232 is ignored.
    const std::vector<Case> cases {
        { { { 300, 142, 218, 20 } }, { 518, 100, 188, 120 } },                      // ends at the column
        { { { 300, 142, 219, 20 } }, { 518, 167, 188, 120 } },                      // one pixel into it
        { { { 300, 142, 300, 20 }, { 46, 198, 400, 34 } }, { 518, 167, 188, 120 } }, // the other stays left
    };
    for (const auto& c : cases)
        EXPECT_EQ (inAppPanelBounds (120.0f, 20, c.controls), c.expected);
}
} // namespace
} // namespace tessary::accountLayout
