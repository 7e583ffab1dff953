/*
 * Turns measured text widths and visibility into whole-pixel rectangles for the account screen.
 * The column and row functions fill a juce::FlexBox and read the bounds back through layOut in the
 * order the items were added; dialogs and the in-app panel are placed by plain arithmetic.
 * layOutColumn comes first, since its rectangles are what the profile, EQ and headline rows divide
 * further. No state is kept between calls.
 */
#include "screens/account/AccountLayout.h"

#include "ui/layout/LayoutRectangles.h"

namespace tessary::accountLayout
{
namespace
{
using Item = juce::FlexItem;
using Margin = juce::FlexItem::Margin;

constexpr float columnItemWidth = 720.0f;
constexpr int inAppPanelTop = 100;

// Keeps an item that has only a minimum height at that height; the box's default would stretch it
// over the whole row.
Item flexStart (Item item) { return item.withAlignSelf (Item::AlignSelf::flexStart); }

/** The bounds a component would take from each item: fractions cut off, as the box gives them. */
std::vector<juce::Rectangle<int>> layOut (juce::FlexBox& box, juce::Rectangle<int> area)
{
    // Leaves the results in the items' currentBounds. Edges are cut, not widths: an item from 10.6
    // to 31.2 becomes 10 to 31, so neighbours that touch in the box still touch here.
    box.performLayout (area);
    std::vector<juce::Rectangle<int>> bounds;
    for (const auto& item : box.items)
        bounds.push_back (juce::Rectangle<int>::leftTopRightBottom ((int) item.currentBounds.getX(),
                                                                    (int) item.currentBounds.getY(),
                                                                    (int) item.currentBounds.getRight(),
                                                                    (int) item.currentBounds.getBottom()));
    return bounds;
}

juce::FlexBox makeBox (juce::FlexBox::Direction direction)
{
    juce::FlexBox box;
    box.flexDirection = direction;
    return box;
}
} // namespace

juce::Rectangle<int> contentArea (juce::Rectangle<int> screen)
{
    screen.removeFromTop (80);
    screen.removeFromLeft (43);
    return screen;
}

Column layOutColumn (juce::Rectangle<int> area, bool hasNoProfiles)
{
    // Heights and margins add up downwards: from y 80 the headline takes 80 to 114 and the next
    // row starts at 116. The button strip lands at 286 with profiles and at 160 without.
    auto box = makeBox (juce::FlexBox::Direction::column);
    const auto row = [&] (float minHeight, float bottomMargin)
    { box.items.add (flexStart (Item().withWidth (columnItemWidth).withMinHeight (minHeight).withMargin ({ 0, 0, bottomMargin, 0 }))); };

    row (34, 2);
    if (! hasNoProfiles)
    {
        row (17, 2);
        row (34, 10);
        row (17, 2);
        row (34, 10);
    }
    row (17, 2);
    row (17, 8);
    box.items.add (flexStart (Item().withWidth (columnItemWidth).withHeight (30)));

    const auto bounds = layOut (box, area);
    Column column;
    // Both tests of hasNoProfiles must skip the same four rows, and a row added above needs its
    // read at the same place here, or every later rectangle shifts by one.
    size_t next = 0;
    column.headline = bounds[next++];
    if (! hasNoProfiles)
    {
        column.profileLabel = bounds[next++];
        column.profileSelector = bounds[next++];
        column.hpeqLabel = bounds[next++];
        column.hpeqSelector = bounds[next++];
    }
    column.imagesLeftLabel = bounds[next++];
    column.imagesLeftInfo = bounds[next++];
    column.buttonStrip = bounds[next];
    return column;
}

HeadlineRow layOutHeadlineRow (juce::Rectangle<int> headlineBounds, float headlineWidth, float refreshWidth)
{
    auto box = makeBox (juce::FlexBox::Direction::row);
    box.items.add (Item().withWidth (headlineWidth));
    box.items.add (Item().withWidth (refreshWidth).withHeight (20).withMargin ({ 12, 0, 0, 12 }));
    const auto bounds = layOut (box, headlineBounds);
    return { bounds[0], bounds[1] };
}

ProfileRow layOutProfileRow (juce::Rectangle<int> selectorBounds, float manageWidth, float retakeWidth,
                             float selectorWidth)
{
    auto box = makeBox (juce::FlexBox::Direction::row);
    // Margins run top, right, bottom, left. In a row at x 43, a 136 wide selector covers 46 to 182
    // and the manage button starts at 200. The 7 above each 20 high button centres it on the 34
    // high selector.
    box.items.add (flexStart (Item().withWidth (juce::jmax (136.0f, selectorWidth)).withMinHeight (34).withMargin ({ 0, 18, 10, 3 })));
    box.items.add (flexStart (Item().withWidth (manageWidth).withMinHeight (20).withMargin ({ 7, 0, 18, 0 })));
    box.items.add (flexStart (Item().withWidth (retakeWidth).withMinHeight (20).withMargin ({ 7, 0, 18, 9 })));
    const auto bounds = layOut (box, selectorBounds);
    return { bounds[0], bounds[1], bounds[2] };
}

EqHeadingsRow layOutEqHeadingsRow (juce::Rectangle<int> hpeqLabelBounds, float hpeqWidth, float presetWidth)
{
    auto box = makeBox (juce::FlexBox::Direction::row);
    box.items.add (flexStart (Item().withWidth (hpeqWidth).withMinHeight (17).withMargin ({ 0, 0, 2, 0 })));
    box.items.add (flexStart (Item().withWidth (presetWidth).withMinHeight (17).withMargin ({ 0, 0, 2, 10 })));
    const auto bounds = layOut (box, hpeqLabelBounds);
    return { bounds[0], bounds[1] };
}

EqSelectorsRow layOutEqSelectorsRow (juce::Rectangle<int> hpeqSelectorBounds, float hpeqBoxWidth,
                                     float presetBoxWidth, int presetX)
{
    auto box = makeBox (juce::FlexBox::Direction::row);
    box.items.add (flexStart (Item().withWidth (hpeqBoxWidth).withMinHeight (34).withMargin ({ 0, 18, 10, 3 })));
    box.items.add (flexStart (Item().withWidth (presetBoxWidth).withMinHeight (34).withMargin ({ 0, 18, 10, 3 })));
    const auto bounds = layOut (box, hpeqSelectorBounds);
    // Only x is replaced; y, width and height stay as the box gave them.
    return { bounds[0], bounds[1].withX (presetX) };
}

juce::Rectangle<int> layOutRetakeStrip (juce::Rectangle<int> strip, float retakeLargeWidth)
{
    auto box = makeBox (juce::FlexBox::Direction::row);
    box.items.add (flexStart (Item().withWidth (retakeLargeWidth).withHeight (30).withMargin ({ 0, 0, 0, 9 })));
    return layOut (box, strip)[0];
}

float hpeqBoxWidth (float headingWidth) { return juce::jmax (136.0f, headingWidth); }
float faqWidth (float textWidth) { return juce::jmax (60.0f, textWidth); }
float supportWidth (float textWidth) { return juce::jmax (80.0f, textWidth + 35.0f); }

FooterRow layOutFooterRow (juce::Rectangle<int> area, float versionWidth, float faqButtonWidth,
                           float supportButtonWidth, float footerGap)
{
    auto box = makeBox (juce::FlexBox::Direction::row);
    box.items.add (Item().withWidth (versionWidth).withHeight (20).withMargin ({ 0, footerGap, 0, 0 }));
    box.items.add (Item().withWidth (faqButtonWidth).withHeight (20));
    box.items.add (Item().withWidth (supportButtonWidth).withHeight (20).withMargin ({ 0, 0, 0, 9 }));

    // The support link's right edge falls at 729 less footerGap. Widths of 60, 60 and 95 with a
    // gap of 18 total 251: the strip starts at 469 and the link covers 616 to 711.
    const auto total = versionWidth + faqButtonWidth + supportButtonWidth + 2.0f * footerGap;
    area.removeFromBottom (17);
    const auto strip = area.removeFromBottom (20);
    const auto bounds = layOut (box, strip.withX ((int) (720.0f - total)));
    return { bounds[0], bounds[1], bounds[2] };
}

juce::Rectangle<int> updateNoticeBounds() { return { 157, 3, 440, 50 }; }

DialogArea dialogArea (bool qrWindowVisible, int qrWindowBottom, int lowestControlBottom)
{
    constexpr int spacing = 10;
    // Must match the strip that layOutFooterRow cuts from an area ending at 512: 512 - 17 - 20.
    constexpr int footerTop = 475;
    const auto panelLeft = inAppMessagePanelBounds (0, inAppPanelTop).getX();

    DialogArea area;
    area.width = panelLeft - spacing - area.x;
    if (qrWindowVisible)
    {
        area.y = qrWindowBottom;
        area.heightCap = 100;
    }
    else
    {
        // A lowest control ending at 316 gives y 326 and a cap of 139. One ending below 455 makes
        // the cap negative, which dialogBounds turns into height 0.
        area.y = lowestControlBottom + spacing;
        area.heightCap = footerTop - spacing - area.y;
    }
    return area;
}

juce::Rectangle<int> dialogBounds (const DialogArea& area, int contentHeight)
{
    return { area.x, area.y, area.width, juce::jmax (0, juce::jmin (area.heightCap, contentHeight)) };
}

juce::Rectangle<int> inAppPanelBounds (float preferredHeight, int supportButtonHeight,
                                       const std::vector<juce::Rectangle<int>>& controls)
{
    auto top = inAppPanelTop;
    const auto column = inAppMessagePanelBounds (512, 0);
    // The top only moves down, so the lowest control reaching past the panel's left edge decides:
    // one ending at 169 gives 174, one ending at 90 leaves 100.
    for (const auto& control : controls)
        if (control.getRight() > column.getX() && control.getBottom() + 5 > top)
            top = control.getBottom() + 5;

    // The lower limit does not move with the top: a 20 high support button puts it at 472, leaving
    // 372 from top 100 and 298 from 174.
    const auto height = juce::jmin ((int) preferredHeight, 512 - 20 - supportButtonHeight - top);
    return inAppMessagePanelBounds (height, top);
}
} // namespace tessary::accountLayout
