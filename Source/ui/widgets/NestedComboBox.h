#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace tessary
{
/** A combo box whose items are grouped under parent names and that shows its own two-level pop-up: parent
    rows that open and close, and under an open parent its items. An item of parent "None" named "None"
    (any case) comes first, on its own, as "NONE". Whenever the list opens, the parent of the selected item
    is open.

    The pop-up is a child of the box's top-level component (not a window of its own), 300 pixels wide with
    32-pixel rows; it opens below the box, or above it when there is more room there, keeps inside the
    top-level component, and scrolls when the rows do not fit. The look-and-feel installed on the box draws
    its background and rows.

    Item ids are positions + 1, in the order of adding. The owner hears of a pick through onChange, which the
    pop-up calls after setting the selection. Message thread. */
class NestedComboBox : public juce::ComboBox
{
public:
    struct NestedItem
    {
        juce::String parent;
        juce::String name;
    };

    class CustomPopupWindow;

    explicit NestedComboBox (const juce::String& componentName);
    ~NestedComboBox() override;

    /** Appends an item under `parent`, with the combo-box id (number of items before it) + 1. */
    void addNestedItem (const juce::String& parent, const juce::String& name);

    /** Removes every item; a selection that was set is reported to onChange once, asynchronously. */
    void clear();

    /** Selects the item at `index` without a change notification; an index outside the items selects
        nothing. */
    void setSelectedItemIndex (int index);

    /** Toggles the pop-up. */
    void showPopup() override;

    /** Closes the pop-up, when one is open, and forgets which parents were opened. */
    void hidePopup();

    bool isPopupShown() const noexcept { return popupShown; }
    CustomPopupWindow* getPopup() const noexcept { return popup.get(); }

    /** The box's bounds in its top-level component's coordinates. */
    juce::Rectangle<int> getBoundsInTopLevel() const;

    void mouseDown (const juce::MouseEvent& event) override;

private:
    friend class CustomPopupWindow;

    std::vector<NestedItem> items;
    std::map<juce::String, std::vector<int>> parentChildren; // ordered by character code
    std::set<juce::String> expandedParents;
    int selectedIndex = -1;
    juce::String textWhenNothingSelected { "Select item..." };
    std::unique_ptr<CustomPopupWindow> popup;
    bool popupShown = false;

    void openPopup();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NestedComboBox)
};

/** The two-level list of a NestedComboBox. It reads and changes the owner's data in place; the owner deletes
    it before that data goes. */
class NestedComboBox::CustomPopupWindow : public juce::Component
{
public:
    struct PopupRow
    {
        bool isItem = false; // false: a parent row
        juce::String label;
        juce::String parent; // the parent's own name for a parent row; empty for "NONE"
        int itemIndex = -1; // position in the owner's items; -1 for a parent row
        bool expanded = false;
        juce::Rectangle<int> bounds; // in the unscrolled list
    };

    explicit CustomPopupWindow (NestedComboBox& owner);

    static constexpr int popupWidth = 300;
    static constexpr int scrollBarWidth = 8;

    const std::vector<PopupRow>& getRows() const noexcept { return rows; }
    int getHoveredRow() const noexcept { return hoveredRow; }
    int getScrollOffset() const noexcept { return scrollOffset; }
    int getMaxHeight() const noexcept { return maxHeight; }
    bool isScrollable() const noexcept { return scrollable; }
    int getTotalHeight() const noexcept { return (int) rows.size() * rowHeight; }

    /** Lets the list grow to `limit` pixels and scroll beyond; used when the box opens. */
    void limitHeight (int limit);

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusLost (FocusChangeType cause) override;

private:
    NestedComboBox* owner;
    std::vector<NestedItem>* items;
    std::map<juce::String, std::vector<int>>* parentChildren;
    std::set<juce::String>* expandedParents;
    int* selectedIndex;
    std::vector<PopupRow> rows;
    int hoveredRow = -1;
    int rowHeight = 32;
    int scrollOffset = 0;
    int maxHeight = 300;
    bool scrollable = false;

    void buildRows();
    void layoutRows();
    void replace();
    juce::Rectangle<int> getRowArea (const PopupRow& row) const;
    void drawScrollBar (juce::Graphics& g) const;
    void drawParentArrow (juce::Graphics& g, juce::Rectangle<int> rowArea, bool expanded) const;
    void postHide() const;
};
} // namespace tessary
