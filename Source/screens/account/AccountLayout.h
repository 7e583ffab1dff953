#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tessary::accountLayout
{
/*  Where the account screen's children go, as functions of what they depend on (measured text widths,
    whether the account has profiles, what is visible), so that the screen's resized() only measures and
    assigns. Boxes are laid out as juce::FlexBox does it, and a component takes its item's bounds with the
    fractions cut off. Positions are in the 720 × 512 screen's coordinates. */

/** The content area: the screen less 80 pixels at the top and 43 at the left. */
juce::Rectangle<int> contentArea (juce::Rectangle<int> screen);

/** The content column's bounds for each of its rows; those not laid out without profiles stay empty. */
struct Column
{
    juce::Rectangle<int> headline, profileLabel, profileSelector, hpeqLabel, hpeqSelector, imagesLeftLabel,
        imagesLeftInfo, buttonStrip;
};
Column layOutColumn (juce::Rectangle<int> area, bool hasNoProfiles);

/** The headline and, 12 pixels right of it and 12 below its top, the refresh button 20 high. */
struct HeadlineRow
{
    juce::Rectangle<int> headline, refreshButton;
};
HeadlineRow layOutHeadlineRow (juce::Rectangle<int> headlineBounds, float headlineWidth, float refreshWidth);

/** The profile selector (136 wide, or `selectorWidth` when more), the manage button and the new-profile
    button. */
struct ProfileRow
{
    juce::Rectangle<int> selector, manageButton, retakeButton;
};
ProfileRow layOutProfileRow (juce::Rectangle<int> selectorBounds, float manageWidth, float retakeWidth,
                             float selectorWidth = 136.0f);

/** The two EQ headings side by side. */
struct EqHeadingsRow
{
    juce::Rectangle<int> hpeqLabel, presetEqLabel;
};
EqHeadingsRow layOutEqHeadingsRow (juce::Rectangle<int> hpeqLabelBounds, float hpeqWidth, float presetWidth);

/** The two EQ selectors; the preset selector and the preset heading both start at `presetX`. */
struct EqSelectorsRow
{
    juce::Rectangle<int> hpeqSelector, presetEqSelector;
};
EqSelectorsRow layOutEqSelectorsRow (juce::Rectangle<int> hpeqSelectorBounds, float hpeqBoxWidth,
                                     float presetBoxWidth, int presetX);

/** The new-profile button alone in the strip below the column, when the account has no profiles. */
juce::Rectangle<int> layOutRetakeStrip (juce::Rectangle<int> strip, float retakeLargeWidth);

/** The headphone-EQ selector is as wide as its heading, and 136 at least. */
float hpeqBoxWidth (float headingWidth);

/** The widths the footer's links take at least. */
float faqWidth (float textWidth);
float supportWidth (float textWidth);

/** The footer row at the bottom right: version label, FAQ link, support link; it ends 9 pixels short of the
    screen's right edge. */
struct FooterRow
{
    juce::Rectangle<int> versionLabel, faqButton, supportButton;
};
FooterRow layOutFooterRow (juce::Rectangle<int> area, float versionWidth, float faqButtonWidth,
                           float supportButtonWidth, float footerGap);

/** The notice that the update's installer runs: in the header between the logo and the account link, where
    the update banner would be. */
juce::Rectangle<int> updateNoticeBounds();

/** Where the screen's dialogs go, so that they cover none of its controls: in the content column, 10 pixels
    below its lowest control and 10 pixels short of the in-app panel, growing down to 10 pixels above the footer
    at most; below the QR window, 100 high at most, while it shows. */
struct DialogArea
{
    int x = 43;
    int y = 0;
    int width = 0;
    int heightCap = 0;
};
DialogArea dialogArea (bool qrWindowVisible, int qrWindowBottom, int lowestControlBottom);

/** A dialog whose content is `contentHeight` high at the top of `area`, no higher than its cap. */
juce::Rectangle<int> dialogBounds (const DialogArea& area, int contentHeight);

/** The in-app message panel at the right from y 100, and below each of `controls` that reaches into its
    column (long translations widen the profile row's buttons), down to 20 pixels above the support link at
    most. */
juce::Rectangle<int> inAppPanelBounds (float preferredHeight, int supportButtonHeight,
                                       const std::vector<juce::Rectangle<int>>& controls = {});
} // namespace tessary::accountLayout
