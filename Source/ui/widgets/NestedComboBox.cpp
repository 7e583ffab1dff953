/*
 * A combo box whose items are grouped under parents and shown in its own list instead of the
 * framework's menu. The box owns the items, the map from parent to item positions, the set of
 * unfolded parents and the selected index; the list holds pointers to all four, so it must not
 * outlive the box. Opening builds rows from that data, sizes the list and places it in the
 * top-level component. A click on a parent folds or unfolds it and places the list again, while a
 * click on an item selects it, then posts the change callback and the closing.
 */
#include "ui/widgets/NestedComboBox.h"

namespace tessary
{
namespace
{
// Ignores letter case, so "NONE" and "none" count too.
bool isNone (const juce::String& text)
{
    return text.equalsIgnoreCase ("None");
}

/** The space that a list opened from `box` may take, within `screen`: the larger of the room above and the
    room below, less a margin of 10. */
struct Room
{
    // With 176 below and 400 above, available() is 390.
    int below, above;
    int available() const { return juce::jmax (below, above) - 10; }
};
} // namespace

//==============================================================================
NestedComboBox::NestedComboBox (const juce::String& componentName) : juce::ComboBox (componentName)
{
    setEditableText (false);
    setTextWhenNothingSelected (textWhenNothingSelected);
    clear();
}

NestedComboBox::~NestedComboBox()
{
    // The pop-up points into this box's data, so it goes first.
    if (popup != nullptr)
        if (auto* parent = popup->getParentComponent())
            parent->removeChildComponent (popup.get());

    popup.reset();
}

// An item's position in `items` is its identity everywhere here. The framework's id is the
// position plus one, because a ComboBox reserves id 0 for no selection: the third item has
// position 2 and id 3. Equal names stay separate items.
void NestedComboBox::addNestedItem (const juce::String& parent, const juce::String& name)
{
    const auto position = (int) items.size();
    items.push_back ({ parent, name });
    parentChildren[parent].push_back (position);
    addItem (name, position + 1);
}

void NestedComboBox::clear()
{
    // The framework's own items go together with the lists below, so ids and positions start again
    // in step.
    juce::ComboBox::clear (juce::sendNotificationAsync);
    items.clear();
    parentChildren.clear();
    expandedParents.clear();
    selectedIndex = -1;
    setTextWhenNothingSelected (textWhenNothingSelected);
}

// An index out of range, such as -1, clears the selection. Neither path notifies, so a caller that
// wants onChange to run must call it itself, as the list's mouseDown does.
void NestedComboBox::setSelectedItemIndex (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) items.size()))
    {
        selectedIndex = -1;
        setSelectedId (0, juce::dontSendNotification);
        return;
    }

    selectedIndex = index;
    setSelectedId (index + 1, juce::dontSendNotification);
}

void NestedComboBox::showPopup()
{
    if (popupShown)
        hidePopup();
    else
        openPopup();
}

void NestedComboBox::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown())
        showPopup();
    else
        juce::ComboBox::mouseDown (event);
}

// Does nothing when no list is open, so late or repeated posted calls do no harm.
void NestedComboBox::hidePopup()
{
    if (popup == nullptr)
        return;

    // The flag and the pointer are cleared before the list is detached, because detaching can take
    // its keyboard focus: a call arriving meanwhile finds no list, and the one focusLost posts
    // finds `popupShown` false.
    popupShown = false;
    auto closing = std::move (popup);

    if (auto* parent = closing->getParentComponent())
        parent->removeChildComponent (closing.get());

    // The list points at `expandedParents`, so it is deleted before the set is emptied. Unfolded
    // parents are thus forgotten at each closing.
    closing.reset();
    expandedParents.clear();
}

// Starts from the bounds in the parent and converts them one ancestor at a time until the ancestor
// has no parent. A box at (10, 5) in a panel at (100, 50) of the window gives (110, 55).
juce::Rectangle<int> NestedComboBox::getBoundsInTopLevel() const
{
    auto area = getBounds();

    for (auto* ancestor = getParentComponent(); ancestor != nullptr && ancestor->getParentComponent() != nullptr;
         ancestor = ancestor->getParentComponent())
        area = ancestor->getParentComponent()->getLocalArea (ancestor, area);

    return area;
}

void NestedComboBox::openPopup()
{
    popupShown = true;

    // Must come before the list is created, since its constructor builds the rows: the selected
    // item's parent then opens unfolded.
    if (juce::isPositiveAndBelow (selectedIndex, (int) items.size()))
        expandedParents.insert (items[(size_t) selectedIndex].parent);

    auto* topLevel = getTopLevelComponent();
    popup = std::make_unique<CustomPopupWindow> (*this);

    const auto boxArea = getBoundsInTopLevel();
    const auto screen = topLevel->getLocalBounds();
    // In a window 600 high with the box from 400 to 424, there is 176 below and 400 above, so 390
    // is available. A list of 500 is cut to 390; placed below it would end at 816, so it moves
    // above, to 400 - 390 - 3 = 7.
    const Room room { screen.getBottom() - boxArea.getBottom(), boxArea.getY() - screen.getY() };

    if (popup->getTotalHeight() > room.available())
        popup->limitHeight (room.available());

    auto bounds = popup->getBounds().withPosition (boxArea.getX(), boxArea.getBottom() + 2);

    if (bounds.getBottom() > screen.getBottom() && room.below < room.above)
        bounds.setY (boxArea.getY() - bounds.getHeight() - 3);

    // The right edge is corrected first and the left edge last, so a list wider than the window
    // starts at the window's left edge.
    if (bounds.getRight() > screen.getRight())
        bounds.setX (screen.getRight() - bounds.getWidth());

    if (bounds.getX() < screen.getX())
        bounds.setX (screen.getX());

    // As a child of the top-level component the list is not clipped by the box's parents, and the
    // bounds worked out above are in its coordinates.
    topLevel->addAndMakeVisible (popup.get());
    popup->setBounds (bounds);
    popup->toFront (false);
    popup->setWantsKeyboardFocus (true);
    // Comes after the list is added, since only a showing component can take focus. The focus
    // brings it the Escape key and the focusLost call that closes it.
    popup->grabKeyboardFocus();
}

//==============================================================================
NestedComboBox::CustomPopupWindow::CustomPopupWindow (NestedComboBox& ownerBox)
    : owner (&ownerBox),
      items (&ownerBox.items),
      parentChildren (&ownerBox.parentChildren),
      expandedParents (&ownerBox.expandedParents),
      selectedIndex (&ownerBox.selectedIndex)
{
    setAlwaysOnTop (true);
    buildRows();
    layoutRows();
    setWantsKeyboardFocus (true);
}

// Flattens the groups into the rows shown from top to bottom: the NONE row if there is one, then
// each parent, followed by its items when unfolded. Parents with 2 and 3 items, the first
// unfolded, give 4 rows.
void NestedComboBox::CustomPopupWindow::buildRows()
{
    rows.clear();

    for (size_t i = 0; i < items->size(); ++i)
    {
        if (isNone ((*items)[i].parent) && isNone ((*items)[i].name))
        {
            // Only the first item that is "None" under "None" gets this row; it keeps its position
            // in `items`, so choosing it works like any other item.
            rows.push_back ({ true, "NONE", {}, (int) i, false, {} });
            break;
        }
    }

    for (const auto& [parent, children] : *parentChildren)
    {
        if (isNone (parent))
            continue;

        const auto expanded = expandedParents->count (parent) > 0;
        // A parent row carries -1 because it stands for no item.
        rows.push_back ({ false, parent, parent, -1, expanded, {} });

        if (expanded)
            for (const auto position : children)
                rows.push_back ({ true, (*items)[(size_t) position].name, parent, position, false, {} });
    }
}

// Row bounds ignore scrolling; paint and mouseMove apply `scrollOffset` themselves. Whether the
// list scrolls is decided here from `maxHeight`, so this runs after any change to the rows or the
// limit.
void NestedComboBox::CustomPopupWindow::layoutRows()
{
    for (size_t k = 0; k < rows.size(); ++k)
        rows[k].bounds = { 0, (int) k * rowHeight, popupWidth, rowHeight };

    const auto total = getTotalHeight();
    scrollable = maxHeight < total;
    setSize (popupWidth, scrollable ? maxHeight : total);
}

void NestedComboBox::CustomPopupWindow::limitHeight (int limit)
{
    maxHeight = limit;
    scrollable = true;
    layoutRows();
}

// Fits the list to its new rows after a parent is folded or unfolded, keeping its top left corner
// where it can.
void NestedComboBox::CustomPopupWindow::replace()
{
    layoutRows();

    const auto current = getBounds();
    const auto screen = getParentComponent() != nullptr ? getParentComponent()->getLocalBounds() : current;
    // Here the room below counts from the list's own top. With the top at 426 in a window 600
    // high, it is 174 below and 426 above; a list grown to 300 would end at 726, so it moves up
    // until its bottom meets the box's top.
    const Room room { screen.getBottom() - current.getY(), current.getY() - screen.getY() };

    // Here the limit only ever falls, so a list opened small stays small.
    if (getTotalHeight() > room.available())
    {
        maxHeight = juce::jmin (maxHeight, room.available());
        scrollable = true;
        layoutRows();
    }

    auto bounds = current.withSize (getWidth(), getHeight());

    if (bounds.getBottom() > screen.getBottom() && room.below < room.above)
        bounds.setY (owner->getBoundsInTopLevel().getY() - bounds.getHeight());

    if (bounds.getRight() > screen.getRight())
        bounds.setX (screen.getRight() - bounds.getWidth());

    if (bounds.getX() < screen.getX())
        bounds.setX (screen.getX());

    setBounds (bounds);
    // Folding can shorten the list past the old offset, so it is clamped again: a total of 500 in
    // a height of 390 allows at most 110.
    scrollOffset = scrollable ? juce::jlimit (0, juce::jmax (0, getTotalHeight() - getHeight()), scrollOffset) : 0;
}

// Used for both drawing and hit testing, so the two agree on the strip left to the scroll bar.
juce::Rectangle<int> NestedComboBox::CustomPopupWindow::getRowArea (const PopupRow& row) const
{
    return scrollable ? row.bounds.withTrimmedRight (scrollBarWidth) : row.bounds;
}

void NestedComboBox::CustomPopupWindow::paint (juce::Graphics& g)
{
    auto& lookAndFeel = owner->getLookAndFeel();
    lookAndFeel.drawPopupMenuBackground (g, getWidth(), getHeight());

    // Drawn before the clip and the origin change, since the bar must stay still while the rows
    // scroll.
    if (scrollable)
        drawScrollBar (g);

    auto clip = getLocalBounds().reduced (1);
    if (scrollable)
        clip.removeFromRight (scrollBarWidth);

    // The clip is set before the origin moves, so it stays fixed to the window and keeps rows off
    // the one-pixel edge and the bar.
    g.reduceClipRegion (clip);
    g.setOrigin (0, -scrollOffset);

    for (size_t k = 0; k < rows.size(); ++k)
    {
        const auto& row = rows[k];
        const auto area = getRowArea (row);

        // Rows wholly above or below the visible part are skipped.
        if (area.getBottom() - scrollOffset < 0 || area.getY() - scrollOffset > clip.getHeight())
            continue;

        const auto ticked = row.isItem && row.itemIndex == *selectedIndex;
        lookAndFeel.drawPopupMenuItem (g, area, false, false, (int) k == hoveredRow, ticked, ! row.isItem, row.label,
                                       {}, nullptr, nullptr);

        if (! row.isItem)
            drawParentArrow (g, area, row.expanded);
    }
}

// Points down for an unfolded parent and right for a folded one, centred 12 pixels from the row's
// right edge.
void NestedComboBox::CustomPopupWindow::drawParentArrow (juce::Graphics& g, juce::Rectangle<int> rowArea,
                                                         bool expanded) const
{
    const auto centre = rowArea.removeFromRight (24).reduced (6).getCentre().toFloat();
    const auto cx = centre.x, cy = centre.y;

    juce::Path arrow;
    if (expanded)
        arrow.addTriangle (cx - 3.0f, cy - 2.0f, cx + 3.0f, cy - 2.0f, cx, cy + 3.0f);
    else
        arrow.addTriangle (cx - 2.0f, cy - 3.0f, cx - 2.0f, cy + 3.0f, cx + 3.0f, cy);

    g.setColour (owner->findColour (juce::PopupMenu::textColourId).withAlpha (0.8f));
    g.fillPath (arrow);
}

void NestedComboBox::CustomPopupWindow::drawScrollBar (juce::Graphics& g) const
{
    const auto total = getTotalHeight();
    // Also keeps the division by `total - getHeight()` below from meeting zero.
    if (getHeight() >= total)
        return;

    const auto track = getLocalBounds().removeFromRight (scrollBarWidth).reduced (0, 2);
    g.setColour (juce::Colour::fromRGB (64, 64, 64));
    g.fillRect (track);

    const auto visibleShare = (float) getHeight() / (float) total;
    // For a height of 390 and a total of 500, the track is 386 high and the thumb 301. At the
    // greatest offset, 110, the thumb starts at 2 + 85 = 87 and ends at 388 with the track. The
    // thumb is at least 20 high.
    const auto thumbHeight = juce::jmax (20, (int) ((float) track.getHeight() * visibleShare));
    const auto scrolledShare = (float) scrollOffset / (float) (total - getHeight());
    const auto thumbY = track.getY() + (int) (scrolledShare * (float) (track.getHeight() - thumbHeight));

    g.setColour (juce::Colour::fromRGB (102, 102, 102));
    g.fillRoundedRectangle (track.withY (thumbY).withHeight (thumbHeight).toFloat(), 4.0f);
}

void NestedComboBox::CustomPopupWindow::mouseMove (const juce::MouseEvent& event)
{
    auto hovered = -1;

    // Over the scroll bar no row counts as hovered, so a press there chooses nothing.
    if (! (scrollable && event.x >= getWidth() - scrollBarWidth))
    {
        for (size_t k = 0; k < rows.size(); ++k)
        {
            if (getRowArea (rows[k]).translated (0, -scrollOffset).contains (event.getPosition()))
            {
                hovered = (int) k;
                break;
            }
        }
    }

    if (hovered != hoveredRow)
    {
        hoveredRow = hovered;
        repaint();
    }
}

void NestedComboBox::CustomPopupWindow::mouseExit (const juce::MouseEvent&)
{
    hoveredRow = -1;
    repaint();
}

// Acts on the row mouseMove last marked, not on the position of the press.
void NestedComboBox::CustomPopupWindow::mouseDown (const juce::MouseEvent&)
{
    if (! juce::isPositiveAndBelow (hoveredRow, (int) rows.size()))
        return;

    const auto row = rows[(size_t) hoveredRow];

    if (row.isItem)
    {
        // This sends no notification, hence the callback posted below; it runs even when the item
        // was already selected.
        owner->setSelectedItemIndex (row.itemIndex);

        // Posted, so that the pop-up is deleted only after the event that chose the item has finished.
        juce::MessageManager::callAsync ([box = juce::Component::SafePointer<NestedComboBox> (owner)]
        {
            if (box != nullptr && box->onChange != nullptr)
                box->onChange();
        });
        // Posted second, so the box's onChange is called before this closing.
        postHide();
        return;
    }

    if (expandedParents->count (row.parent) > 0)
        expandedParents->erase (row.parent);
    else
        expandedParents->insert (row.parent);

    // The rows are rebuilt from the changed set before replace() measures them.
    buildRows();
    replace();
    repaint();
}

void NestedComboBox::CustomPopupWindow::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (! scrollable)
        return;

    // A wheel delta of -0.5 moves one and a half rows down.
    const auto step = (int) (-wheel.deltaY * (float) rowHeight * 3.0f);
    scrollOffset = juce::jlimit (0, juce::jmax (0, getTotalHeight() - getHeight()), scrollOffset + step);
    repaint();
}

bool NestedComboBox::CustomPopupWindow::keyPressed (const juce::KeyPress& key)
{
    // Other keys return false, so the framework can offer them elsewhere.
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;

    postHide();
    return true;
}

void NestedComboBox::CustomPopupWindow::focusLost (FocusChangeType cause)
{
    // A press on the box itself toggles the list; closing here as well would reopen it at once.
    if (cause == focusChangedByMouseClick
        && owner->getScreenBounds().contains (juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().toInt()))
        return;

    juce::MessageManager::callAsync ([box = juce::Component::SafePointer<NestedComboBox> (owner)]
    {
        // The list may already have been closed by the time this runs, so its state is checked
        // again.
        if (box != nullptr && box->isPopupShown())
            box->hidePopup();
    });
}

// hidePopup deletes this list, so handlers running inside it must post the call and not make it
// directly. The safe pointer covers a box deleted before the message arrives.
void NestedComboBox::CustomPopupWindow::postHide() const
{
    juce::MessageManager::callAsync ([box = juce::Component::SafePointer<NestedComboBox> (owner)]
    {
        if (box != nullptr)
            box->hidePopup();
    });
}
} // namespace tessary
