#pragma once

#include "state/AppKeys.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace tessary
{
/** The values of "ViewState" and "PrevViewState". Any other value hides every screen. */
struct ViewId
{
    static constexpr int account = 1;
    static constexpr int manageProfiles = 2;
    static constexpr int webPage = 8; // address in "TEMP_webViewUrl"
    static constexpr int confirmation = 9;
};

/** One key of the start-up list with the value it takes when the saved tree lacks it. */
struct StartupKey
{
    juce::Identifier key;
    juce::var defaultValue;
};

/** A new, empty `appState` tree of type "root". */
juce::ValueTree createAppState();

/** The keys that start-up restores from the saved tree, in restore order, with their defaults. */
const std::vector<StartupKey>& getStartupKeys();

/** True for keys that live only for the current run: their names begin with "TEMP_" (case-sensitive). */
bool isTransientKey (const juce::Identifier& key);

/** Takes `key` from `savedTree` when it holds it (whatever its type); else sets `defaultValue` unless
    `appState` already has the key. Holds the state lock. */
void restoreProperty (juce::ValueTree appState, const juce::ValueTree& savedTree, const juce::Identifier& key,
                      const juce::var& defaultValue);

/** `restoreProperty` for every key of the start-up list, in its order. */
void restoreStartupKeys (juce::ValueTree appState, const juce::ValueTree& savedTree);

/** Moves to another screen: when "ViewState" (read as an integer, 0 when absent) already equals `viewId`
    nothing changes and nobody is notified; otherwise that integer goes to "PrevViewState" first. Holds the state lock, so listeners of
    either key run with it held: they must not wait for another thread that needs it. */
void setViewState (juce::ValueTree appState, int viewId);
} // namespace tessary
