/*
 * Gives the two buttons their localised upper-case captions and adds the dialog as a hidden child,
 * which stays hidden until it is shown explicitly.
 */
#include "screens/webstore/WebStoreView.h"

#include "localisation/Localisation.h"
#include "state/AppKeys.h"

namespace tessary
{
WebStoreView::WebStoreView (const juce::ValueTree& tree) : ViewBase (tree)
{
    // Qualified because a call from a constructor cannot reach a derived override.
    WebStoreView::refreshTexts();
    addAndMakeVisible (backButton);
    addAndMakeVisible (nextButton);
    addChildComponent (noInternetDialog);
}

void WebStoreView::refreshTexts()
{
    ViewBase::refreshTexts();
    backButton.setButtonText (toUpperCaseWithAccents (getLocalisedText (LocalisationKeys::back_button_txt)));
    nextButton.setButtonText (toUpperCaseWithAccents (getLocalisedText (LocalisationKeys::next_btn_txt)));
}
} // namespace tessary
