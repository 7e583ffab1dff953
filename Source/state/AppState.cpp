/*
 * Builds the application state tree and fills it at start-up from a saved tree or from defaults.
 * restoreStartupKeys walks the list of getStartupKeys and hands each entry to restoreProperty,
 * which passes saved values through usableSavedValue before storing them. The trees are taken by
 * value, yet a juce::ValueTree refers to shared data, so the caller's tree changes. Writers here
 * hold the recursive state lock.
 */
#include "state/AppState.h"

#include "core/JsonInput.h"
#include "state/StateLock.h"

namespace tessary
{
juce::ValueTree createAppState()
{
    return juce::ValueTree (appStateType);
}

const std::vector<StartupKey>& getStartupKeys()
{
    namespace K = AppStateKeys;
    namespace D = AppStateDefaults;

    // The type of a default matters: an int default such as 5 makes usableSavedValue range-check a
    // saved number.
    static const std::vector<StartupKey> keys {
        { K::Visible, true },
        { K::OnboardSessionID, D::onboardSessionId },
        { K::UserHRTFsAllowed, 5 },
        { K::UserHRTFsRequested, 0 },
        { K::UserHRTFsLeft, 5 },
        { K::UserPullsAllowed, 0 },
        { K::UserPullsRequested, 0 },
        { K::UserPullsLeft, D::userPullsLeftUnknown },
        { K::CurrentHRTFName, juce::String() },
        { K::CurrentHRTFIndexProfiles, 0 },
        { K::CurrentHRTFIndexURLs, 0 },
        { K::CurrentHRTFImageID, juce::String() },
        { K::CurrentHRTFTessaryID, juce::String() },
        { K::CurrentHRTFID, juce::String() },
        { K::CurrentHRTFURL, juce::String() },
        { K::CURR_HPEQ_ID, 0 },
        { K::CURR_PRESET_EQ_ID, 0 },
        { K::ResourcesVersionURLs, juce::String (D::resourcesVersionUrls) },
        { K::TessaryLink, juce::String (D::tessaryLink) },
        { K::HelpQRLink, juce::String (D::helpQrLink) },
        { K::HelpLink, juce::String (D::helpLink) },
        { K::WatchButtonLink, juce::String (D::watchButtonLink) },
        { K::TermsLink, juce::String (D::termsLink) },
        { K::PolicyLink, juce::String (D::policyLink) },
        { K::HelpNoAudioLink, juce::String (D::helpNoAudioLink) },
        { K::InAppMessagesDismissed, D::inAppMessagesDismissed },
    };
    return keys;
}

bool isTransientKey (const juce::Identifier& key)
{
    return key.toString().startsWith ("TEMP_");
}

namespace
{
/** The saved value as the state will hold it. A number where an int is expected must fit one: the state's
    readers convert with (int), which is undefined for a double outside int's range, and a sealed file is
    outside input. */
juce::var usableSavedValue (const juce::var& saved, const juce::var& defaultValue)
{
    // With default 5, a saved double 1e12 fits no int, so 5 is used. Texts and booleans pass
    // unchanged.
    if (defaultValue.isInt() && (saved.isDouble() || saved.isInt64()))
    {
        const auto checked = toCheckedInt (saved);
        return checked ? juce::var (*checked) : defaultValue;
    }
    return saved;
}
} // namespace

void restoreProperty (juce::ValueTree appState, const juce::ValueTree& savedTree, const juce::Identifier& key,
                      const juce::var& defaultValue)
{
    // Held across the test and the write, so no other holder can set the key in between.
    const ScopedStateLock lock;

    // A saved value replaces one already present; a default only fills a gap.
    if (savedTree.isValid() && savedTree.hasProperty (key))
        appState.setProperty (key, usableSavedValue (savedTree.getProperty (key), defaultValue), nullptr);
    else if (! appState.hasProperty (key))
        appState.setProperty (key, defaultValue, nullptr);
}

void restoreStartupKeys (juce::ValueTree appState, const juce::ValueTree& savedTree)
{
    // The lock is taken anew for each key, so other threads can see a partly restored tree.
    for (const auto& entry : getStartupKeys())
        restoreProperty (appState, savedTree, entry.key, entry.defaultValue);
}

void setViewState (juce::ValueTree appState, int viewId)
{
    const ScopedStateLock lock;
    // Whatever the tree held (nothing, a text from an old file), both keys leave here as integers.
    const int current = appState.getProperty (AppStateKeys::ViewState, 0);

    // Otherwise a repeated request for view 2 would overwrite PrevViewState with 2.
    if (current == viewId)
        return;

    // Written first, so a listener of ViewState finds the matching previous view: going from 1 to
    // 8 stores 1, then 8.
    appState.setProperty (AppStateKeys::PrevViewState, current, nullptr);
    appState.setProperty (AppStateKeys::ViewState, viewId, nullptr);
}
} // namespace tessary
