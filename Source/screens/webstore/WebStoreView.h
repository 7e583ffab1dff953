#pragma once

#include "screens/base/ViewBase.h"
#include "ui/dialogs/DialogMessageOnly.h"
#include "ui/widgets/ThrottledTextButton.h"

namespace tessary
{
/** The in-app web page's view (view 8): Back and Next buttons over the embedded browser, and a one-line
    dialog for a page that could not load because the machine is offline. Message thread. */
class WebStoreView : public ViewBase
{
public:
    explicit WebStoreView (const juce::ValueTree& appState);

    /** The frame's texts, then the two buttons' ("BACK", "NEXT" in English). */
    void refreshTexts() override;

    ThrottledTextButton backButton { "backButton" };
    ThrottledTextButton nextButton { "nextButton" };
    DialogMessageOnly noInternetDialog;
};
} // namespace tessary
