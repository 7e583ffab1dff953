/*
 * Derives the choice of text set from the length of the profile list: the list is read under the
 * state lock, and a plain bool carries the result to the message thread, where the texts change.
 * The constructor takes the same path once, so the screen starts from the list as it stands.
 */
#include "screens/success/SuccessViewCon.h"

#include "state/AppKeys.h"
#include "state/StateLock.h"

namespace tessary
{
SuccessViewCon::SuccessViewCon (const juce::ValueTree& tree) : SuccessView (tree)
{
    {
        const ScopedStateLock lock;
        appState.addListener (this);
    }
    valueTreePropertyChanged (appState, AppStateKeys::ProfileArray);
}

SuccessViewCon::~SuccessViewCon()
{
    const ScopedStateLock lock;
    appState.removeListener (this);
}

void SuccessViewCon::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    if (key != AppStateKeys::ProfileArray)
        return;

    bool firstProfile = true;
    {
        const ScopedStateLock lock;
        const auto* profiles = appState[AppStateKeys::ProfileArray].getArray();
        // A missing list counts like an empty one: sizes 0 and 1 give true, 2 gives false.
        firstProfile = profiles == nullptr || profiles->size() <= 1;
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        showTextsFor (firstProfile);
        return;
    }

    // A worker may hold the state lock here: it must not wait for the message thread.
    juce::MessageManager::callAsync ([safeThis = self, firstProfile]
    {
        if (safeThis != nullptr)
            safeThis->showTextsFor (firstProfile);
    });
}

void SuccessViewCon::showTextsFor (bool firstProfile)
{
    firstProfileTexts = firstProfile;
    // Qualified, so an override in a derived view is not run; resized() below stays virtual and
    // reaches the derived layout once construction is over.
    SuccessView::refreshTexts();
    resized();
    repaint();
}
} // namespace tessary
