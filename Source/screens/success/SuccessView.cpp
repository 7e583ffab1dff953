/*
 * Fills four read-only text fields, in either a first-profile or an updated-image wording, which a
 * one-time flag selects.
 */
#include "screens/success/SuccessView.h"

#include "localisation/Localisation.h"
#include "state/AppKeys.h"

namespace tessary
{
SuccessView::SuccessView (const juce::ValueTree& tree) : ViewBase (tree)
{
    SuccessView::refreshTexts();

    for (auto* editor : { &headlineEditor, &infoEditor, &additionalInfoEditor2, &additionalInfoEditor })
    {
        addAndMakeVisible (*editor);
        setUpReadOnlyEditor (*editor);
    }
}

void SuccessView::refreshTexts()
{
    ViewBase::refreshTexts();

    // The flag is used up here: it shapes this refresh, and the next one gives the update wording
    // unless it has been set again.
    const bool first = firstProfileTexts;
    firstProfileTexts = false;

    const auto headline = first ? LocalisationKeys::success_headline_txt : LocalisationKeys::update_image_succ_headline_txt;
    const auto info = first ? LocalisationKeys::success_txt : LocalisationKeys::update_image_succ_txt;

    headlineEditor.setText (toUpperCaseWithAccents (getLocalisedText (headline)), false);
    infoEditor.setText ("1. " + getLocalisedText (info), false);
    additionalInfoEditor2.setText ("2. " + getLocalisedText (LocalisationKeys::success_listener_guidance), false);
    additionalInfoEditor.setText (getLocalisedText (LocalisationKeys::success_additional_info), false);
}

void SuccessView::visibilityChanged()
{
    // Refreshing on hiding puts the update wording back after a first-profile showing, unless the
    // flag was set anew.
    if (! isVisible())
        refreshTexts();
}
} // namespace tessary
