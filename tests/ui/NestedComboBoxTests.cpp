/*
 * These tests put a NestedComboBox in a real desktop window and drive it with mouse, wheel and key
 * events sent to the window's peer. Each test fills the box, opens its list with a click and
 * compares the rows, bounds, scroll offset or selection with worked numbers. The fixture holds the
 * window, the box and a counter raised by onChange, so a test can also tell whether a change was
 * reported, and how often. The event helpers dispatch messages before they return; where a test
 * sets the selection or clears the box directly, it has to flush before it reads the counter.
 */
#include "ui/widgets/NestedComboBox.h"

#include "GuiTestSupport.h"
#include "PeerEvents.h"

using namespace tessary;
using tessary::test::EventWindow;
using Popup = NestedComboBox::CustomPopupWindow;

namespace
{
// The part of a pop-up row that the tests compare, copied out so that it stays valid after the
// pop-up has closed.
struct RowView
{
    juce::String label;
    bool isItem;
    bool expanded;
    bool operator== (const RowView& other) const
    {
        return label == other.label && isItem == other.isItem && expanded == other.expanded;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in RowView's namespace;
// without it a failed comparison prints raw bytes. The expanded flag is not printed for an item.
void PrintTo (const RowView& row, std::ostream* out)
{
    *out << row.label << (row.isItem ? " (item)" : row.expanded ? " (open)" : " (closed)");
}

class NestedCombo : public tessary::test::GuiTest
{
protected:
    std::unique_ptr<EventWindow> window;
    std::unique_ptr<NestedComboBox> box;
    int changes = 0;

    void SetUp() override
    {
        GuiTest::SetUp();
        // A skip in the base class does not leave this function, so without the return the window
        // would still be made. TearDown runs after a skip too and then resets two null pointers,
        // which does nothing.
        if (IsSkipped())
            return;

        window = std::make_unique<EventWindow>();
        box = std::make_unique<NestedComboBox> ("currentHpeqSelector");
        box->onChange = [this] { ++changes; };
        window->addAndMakeVisible (*box);
        box->setBounds (20, 60, 200, 25);
    }

    void TearDown() override
    {
        // The box is a child of the window, so it goes first and takes itself out of a parent that
        // still exists. A test may have reset it already.
        box.reset();
        window.reset();
    }

    // Ids follow the order of adding from 1: None is 1, P1 is 2, P2 is 3 and Q1 is 4. Two items
    // share the parent P, so a closed list has three rows.
    void addFourItems()
    {
        box->addNestedItem ("None", "None");
        box->addNestedItem ("P", "P1");
        box->addNestedItem ("P", "P2");
        box->addNestedItem ("Q", "Q1");
    }

    // The box is a direct child of the window, so its bounds are already in the coordinates that
    // click expects. A click on an open box closes the list.
    void clickBox() { window->click (box->getBounds().getCentre()); }

    /** A click on the centre of row `k` of the open pop-up. */
    void clickRow (int k)
    {
        auto* popup = box->getPopup();
        ASSERT_NE (popup, nullptr);
        // Rows are 32 pixels high, so the centre of row 4 lies 4 * 32 + 16 = 144 pixels below the
        // top of an unscrolled list. The offset is subtracted because scrolling moves the rows up.
        // A failed assertion above leaves only this helper; the test goes on.
        window->click (popup->getPosition() + juce::Point<int> (100, k * 32 + 16 - popup->getScrollOffset()));
    }

    // The result is empty when no pop-up is open, so a comparison with expected rows fails instead
    // of reading through a null pointer.
    std::vector<RowView> shownRows() const
    {
        std::vector<RowView> result;
        if (auto* popup = box->getPopup())
            for (const auto& row : popup->getRows())
                result.push_back ({ row.label, row.isItem, row.expanded });
        return result;
    }
};
} // namespace

TEST_F (NestedCombo, FourItemsShowThreeRowsNinetySixPixelsHigh)
{
    addFourItems();
    EXPECT_EQ (box->getNumItems(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (box->getItemId (i), i + 1);
    EXPECT_EQ (box->getText(), "");
    EXPECT_EQ (box->getTextWhenNothingSelected(), "Select item...");

    clickBox();
    ASSERT_TRUE (box->isPopupShown());
    EXPECT_EQ (shownRows(), (std::vector<RowView> { { "NONE", true, false }, { "P", false, false }, { "Q", false, false } }));
    // The top is 60 + 25 + 2 = 87, two pixels under the box, and the height is 3 * 32 = 96. The
    // list is wider than its 200 pixel box.
    EXPECT_EQ (box->getPopup()->getBounds(), juce::Rectangle<int> (20, 87, 300, 96));
    EXPECT_FALSE (box->getPopup()->isScrollable());
    EXPECT_EQ (box->getPopup()->getParentComponent(), window.get());
    EXPECT_TRUE (box->getPopup()->isAlwaysOnTop());
}

TEST_F (NestedCombo, OpeningOpensTheSelectedItemsParentAgain)
{
    addFourItems();
    // Indices count from 0 where ids count from 1, so index 2 is P2 with id 3.
    box->setSelectedItemIndex (2);
    EXPECT_EQ (box->getText(), "P2");

    clickBox();
    EXPECT_EQ (shownRows(), (std::vector<RowView> { { "NONE", true, false }, { "P", false, true }, { "P1", true, false },
                                                    { "P2", true, false }, { "Q", false, false } }));

    clickRow (4); // opens Q by hand
    EXPECT_TRUE (box->isPopupShown());
    // Five rows were shown before; opening Q adds its one item.
    EXPECT_EQ (shownRows().size(), 6u);

    clickBox(); // closes
    EXPECT_FALSE (box->isPopupShown());
    clickBox(); // reopens: Q closed again, P open
    EXPECT_EQ (shownRows(), (std::vector<RowView> { { "NONE", true, false }, { "P", false, true }, { "P1", true, false },
                                                    { "P2", true, false }, { "Q", false, false } }));
    // Neither the selection made in code nor opening and closing counts as a change. The clicks
    // have dispatched messages, so a posted notice would have arrived by now.
    EXPECT_EQ (changes, 0);
}

TEST_F (NestedCombo, AParentTogglesAndAnItemIsChosenOnce)
{
    addFourItems();
    clickBox();

    clickRow (1); // P opens without closing the list
    EXPECT_TRUE (box->isPopupShown());
    EXPECT_EQ (shownRows(), (std::vector<RowView> { { "NONE", true, false }, { "P", false, true }, { "P1", true, false },
                                                    { "P2", true, false }, { "Q", false, false } }));
    ASSERT_NE (box->getPopup(), nullptr);
    EXPECT_EQ (box->getPopup()->getHeight(), 160);

    clickRow (1); // and closes again
    EXPECT_EQ (shownRows().size(), 3u);
    ASSERT_NE (box->getPopup(), nullptr);
    EXPECT_EQ (box->getPopup()->getHeight(), 96);

    clickRow (1);
    // With P open its first item is row 2, directly under the parent's row 1. With P closed the
    // same click would hit Q.
    clickRow (2); // P1
    EXPECT_FALSE (box->isPopupShown());
    EXPECT_EQ (box->getPopup(), nullptr);
    EXPECT_EQ (box->getSelectedId(), 2);
    EXPECT_EQ (box->getText(), "P1");
    EXPECT_EQ (changes, 1);
}

TEST_F (NestedCombo, ParentsAreOrderedByCharacterCode)
{
    for (const auto* parent : { "beta", "Zulu", "alpha", "Alpha", "None" })
        box->addNestedItem (parent, "model");

    clickBox();
    std::vector<juce::String> labels;
    for (const auto& row : shownRows())
        labels.push_back (row.label);

    // Every upper-case initial before every lower-case one. The parent "None" never gets a row: only its
    // item "None" is shown, as "NONE", and this one has none.
    EXPECT_EQ (labels, (std::vector<juce::String> { "Alpha", "Zulu", "alpha", "beta" }));
}

TEST_F (NestedCombo, TwentyRowsScrollWithinTheRoomLeft)
{
    for (int i = 0; i < 20; ++i)
        box->addNestedItem ("Brand " + juce::String (i).paddedLeft ('0', 2), "Model");

    box->setBounds (20, 100, 200, 12); // 400 pixels free below, 100 above
    clickBox();
    auto* popup = box->getPopup();
    ASSERT_NE (popup, nullptr);
    // Twenty closed parents of 32 pixels make 640. The box ends at y 112, which leaves 512 - 112 =
    // 400 below it; the list takes 10 fewer and starts two pixels under the box.
    EXPECT_EQ (popup->getTotalHeight(), 640);
    EXPECT_EQ (popup->getMaxHeight(), 390);
    EXPECT_EQ (popup->getHeight(), 390);
    EXPECT_TRUE (popup->isScrollable());
    EXPECT_EQ (popup->getY(), 114);

    window->wheel (popup->getBounds().getCentre(), -1.0f);
    // One wheel step of 1.0 moves the list by 96 pixels, three rows.
    EXPECT_EQ (popup->getScrollOffset(), 96);

    for (int i = 0; i < 4; ++i)
        window->wheel (popup->getBounds().getCentre(), -1.0f);
    // Five steps would reach 480, but the offset stops at 640 - 390 = 250, where the last row
    // touches the bottom edge.
    EXPECT_EQ (popup->getScrollOffset(), 250);

    window->wheel (popup->getBounds().getCentre(), 1.0f);
    EXPECT_EQ (popup->getScrollOffset(), 154);

    // The row under the pointer is found in the scrolled list: row 154 / 32 + ... at the top edge.
    window->move (popup->getPosition() + juce::Point<int> (50, 10));
    // The pointer is at 154 + 10 = 164 in the whole list, which is inside row 5 (160 to 191).
    EXPECT_EQ (popup->getHoveredRow(), (154 + 10) / 32);

    // The scroll bar's strip is no row.
    window->move (popup->getPosition() + juce::Point<int> (296, 10));
    EXPECT_EQ (popup->getHoveredRow(), -1);
}

TEST_F (NestedCombo, OpensUpwardsWhenThereIsMoreRoomAbove)
{
    addFourItems();
    box->setBounds (20, 450, 200, 25);
    clickBox();
    ASSERT_NE (box->getPopup(), nullptr);
    // Below the box only 512 - 475 = 37 pixels are free, against 450 above. Upwards the gap is 3
    // pixels, not the 2 used downwards.
    EXPECT_EQ (box->getPopup()->getBounds(), juce::Rectangle<int> (20, 450 - 96 - 3, 300, 96));
}

TEST_F (NestedCombo, StaysInsideTheWindowsRightEdge)
{
    addFourItems();
    box->setBounds (600, 60, 100, 25);
    clickBox();
    ASSERT_NE (box->getPopup(), nullptr);
    // Starting at the box's x of 600 the list would end at 900, so it moves left to 720 - 300 =
    // 420.
    EXPECT_EQ (box->getPopup()->getBounds(), juce::Rectangle<int> (420, 87, 300, 96));
}

TEST_F (NestedCombo, EscapeClosesOtherKeysDoNothing)
{
    addFourItems();
    clickBox();
    ASSERT_NE (box->getPopup(), nullptr);
    // Keys sent to the peer go to the focused component, so the checks below mean something only
    // if the pop-up has the focus.
    ASSERT_TRUE (box->getPopup()->hasKeyboardFocus (false));

    window->key (juce::KeyPress ('a'));
    window->key (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_TRUE (box->isPopupShown());

    window->key (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (box->isPopupShown());
    EXPECT_EQ (changes, 0);
}

TEST_F (NestedCombo, AClickElsewhereClosesTheList)
{
    addFourItems();
    clickBox();
    ASSERT_TRUE (box->isPopupShown());

    // This editor is local to the test and is destroyed before TearDown, so it leaves the window
    // while the window still exists. It lies outside the list, which covers x 20 to 320 and y 87
    // to 183.
    juce::TextEditor elsewhere;
    window->addAndMakeVisible (elsewhere);
    elsewhere.setBounds (400, 400, 100, 30);
    window->click ({ 450, 415 });
    EXPECT_FALSE (box->isPopupShown());
}

TEST_F (NestedCombo, RightClickOnTheBoxOpensNothing)
{
    addFourItems();
    window->click (box->getBounds().getCentre(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (box->isPopupShown());
}

TEST_F (NestedCombo, SelectionOutsideTheItemsClearsItWithoutNotice)
{
    addFourItems();
    // One index below the valid range 0 to 3 and one just past it. Index 1 is selected first each
    // time, so that there is a selection to clear.
    for (const auto index : { -1, 4 })
    {
        box->setSelectedItemIndex (1);
        box->setSelectedItemIndex (index);
        EXPECT_EQ (box->getSelectedId(), 0) << index;
        EXPECT_EQ (box->getText(), "") << index;
    }
    // A notice posted by the calls above would only be counted after this.
    EventWindow::flush();
    EXPECT_EQ (changes, 0);
}

TEST_F (NestedCombo, ClearReportsADroppedSelectionOnceLater)
{
    addFourItems();
    box->setSelectedItemIndex (3);
    box->clear();
    EXPECT_EQ (changes, 0) << "asynchronously";
    EventWindow::flush();
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (box->getNumItems(), 0);
    EXPECT_EQ (box->getTextWhenNothingSelected(), "Select item...");

    // Nothing is selected any more, so a second clear has nothing to report and the count stays at
    // 1.
    box->clear();
    EventWindow::flush();
    EXPECT_EQ (changes, 1);
}

TEST_F (NestedCombo, DestroyingTheBoxTakesAnOpenListWithIt)
{
    addFourItems();
    clickBox();
    // The box and its pop-up are both children of the window.
    ASSERT_EQ (window->getNumChildComponents(), 2);
    // The key goes straight to the peer because window->key would flush, and the posted close
    // would then run while the box still exists.
    window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)); // posts a close; the box goes first
    box.reset();
    EventWindow::flush();
    EXPECT_EQ (window->getNumChildComponents(), 0);
}
