#pragma once

#include "screens/base/ViewBase.h"

namespace tessary
{
/** The confirmation screen's view (view 9): a headline, two numbered instructions and a note, each a static
    block of text. It says the profile was "activated" once, on the refresh that follows a request for the
    first-profile texts, and "updated" on every other refresh. Message thread. */
class SuccessView : public ViewBase
{
public:
    explicit SuccessView (const juce::ValueTree& appState);

    /** The frame's texts, then the screen's: the first-profile texts when they were asked for (which uses the
        request up), else the update texts. */
    void refreshTexts() override;

    /** Hiding the screen refreshes its texts, so it shows the update texts the next time. */
    void visibilityChanged() override;

    WrappedTextEditor headlineEditor { "headlineEditor" };
    WrappedTextEditor infoEditor { "infoEditor" };
    WrappedTextEditor additionalInfoEditor2 { "additionalInfoEditor2" };
    WrappedTextEditor additionalInfoEditor { "additionalInfoEditor" };

    /** A one-shot request for the first-profile texts at the next refreshTexts. */
    bool firstProfileTexts = false;
};
} // namespace tessary
