#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace tessary
{
/** A screen of the main window, shown when "ViewState" names its `ViewId`. Message thread. */
class ViewBase : public juce::Component
{
public:
    static constexpr int preferredWidth = 720;
    static constexpr int preferredHeight = 512;

    /** The size the window's content takes while this screen shows. */
    virtual juce::Rectangle<int> getPreferredSize() const { return { 0, 0, preferredWidth, preferredHeight }; }

    /** Sets every text of the screen from the current translation. */
    virtual void refreshTexts() {}
};

/** The screens by `ViewId`, iterated in increasing order. */
using ViewMap = std::map<int, std::unique_ptr<ViewBase>>;
} // namespace tessary
