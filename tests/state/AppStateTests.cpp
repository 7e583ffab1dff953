/*
 * Pins down how the application's state tree is built and changed: the ordered start-up keys with
 * their defaults and types, the merging of saved values, the rule for transient key names, the
 * record of current and previous screen, and the lock around compound updates. Cases that need a
 * tree make one with createAppState, run restoreStartupKeys or setViewState on it and read the
 * properties back. A listener that records changed keys shows which writes notify and in what
 * order. The trees live in memory and no file is involved.
 */
#include "state/AppState.h"
#include "state/StateLock.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

using namespace tessary;
namespace K = AppStateKeys;

namespace
{
/** Counts the property changes a tree announces, per key. */
struct ChangeCounter : juce::ValueTree::Listener
{
    // Keeps the key of each change and not just a number, so that a test can also check the order
    // of the notifications.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key) override
    {
        changes.add (key.toString());
    }

    juce::StringArray changes;
};

enum class Kind { flag, number, text };

// A void `value` means that only the key and its kind are compared. The links use this, since
// their text is checked by scheme and ending in a test of its own.
struct ExpectedDefault
{
    const char* key;
    Kind kind;
    juce::var value;
};
} // namespace

TEST (AppState, StartupListHasEveryKeyInOrderWithItsDefaultAndType)
{
    // The order of the rows matters: row i is held against entry i of the start-up list, so a key
    // inserted there needs its row at the same place here.
    const std::vector<ExpectedDefault> expected {
        { "Visible", Kind::flag, true },
        { "OnboardSessionID", Kind::number, -1 },
        { "UserHRTFsAllowed", Kind::number, 5 },
        { "UserHRTFsRequested", Kind::number, 0 },
        { "UserHRTFsLeft", Kind::number, 5 },
        { "UserPullsAllowed", Kind::number, 0 },
        { "UserPullsRequested", Kind::number, 0 },
        { "UserPullsLeft", Kind::number, -999 },
        { "CurrentHRTFName", Kind::text, "" },
        { "CurrentHRTFIndexProfiles", Kind::number, 0 },
        { "CurrentHRTFIndexURLs", Kind::number, 0 },
        { "CurrentHRTFImageID", Kind::text, "" },
        { "CurrentHRTFTessaryID", Kind::text, "" },
        { "CurrentHRTFID", Kind::text, "" },
        { "CurrentHRTFURL", Kind::text, "" },
        { "CURR_HPEQ_ID", Kind::number, 0 },
        { "CURR_PRESET_EQ_ID", Kind::number, 0 },
        { "ResourcesVersionURLs", Kind::text, "-1" },
        { "TessaryLink", Kind::text, {} },
        { "HelpQRLink", Kind::text, {} },
        { "HelpLink", Kind::text, {} },
        { "WatchButtonLink", Kind::text, {} },
        { "TermsLink", Kind::text, {} },
        { "PolicyLink", Kind::text, {} },
        { "HelpNoAudioLink", Kind::text, {} },
        { "InAppMessagesDismissed", Kind::number, -1 },
    };

    const auto& keys = getStartupKeys();
    // Stops the test on a mismatch, because the loop below uses positions in `keys` to index
    // `expected`.
    ASSERT_EQ (keys.size(), expected.size());

    for (size_t i = 0; i < keys.size(); ++i)
    {
        SCOPED_TRACE (expected[i].key);
        EXPECT_EQ (keys[i].key.toString(), juce::String (expected[i].key));

        const auto& value = keys[i].defaultValue;
        // The type needs a check of its own because == on juce::var converts between types: the
        // text "-1" of ResourcesVersionURLs would also equal the number -1.
        switch (expected[i].kind)
        {
            case Kind::flag: EXPECT_TRUE (value.isBool()); break;
            case Kind::number: EXPECT_TRUE (value.isInt()); break;
            case Kind::text: EXPECT_TRUE (value.isString()); break;
        }

        if (! expected[i].value.isVoid())
        {
            EXPECT_EQ (value, expected[i].value);
        }
    }
}

TEST (AppState, DefaultLinksAreHttpsAddressesWithTheirFixedPaths)
{
    const std::vector<std::pair<juce::Identifier, const char*>> paths {
        { K::TessaryLink, "/pages/brevanko" },
        { K::HelpQRLink, "/hc/en-us/sections/4406242547865-Help-with-submitting-an-ear-image" },
        { K::HelpLink, "/hc/en-us/categories/4406235182105-Tessary-Brevanko-ZORVA-Edition" },
        { K::TermsLink, "/pages/eula" },
        { K::PolicyLink, "/privacy-policy" },
        { K::HelpNoAudioLink, "/hc/articles/4411444086681" },
    };

    auto state = createAppState();
    // With nothing saved, each link takes its default.
    restoreStartupKeys (state, {});

    for (const auto& [key, path] : paths)
    {
        const auto link = state[key].toString();
        EXPECT_TRUE (link.startsWith ("https://")) << link;
        EXPECT_TRUE (link.endsWith (path)) << link;
    }
    // Only the scheme is fixed for this link; its path is left open.
    EXPECT_TRUE (state[K::WatchButtonLink].toString().startsWith ("https://"));
}

TEST (AppState, FreshStartGivesExactlyTheDefaultsAndNoTransientKey)
{
    auto state = createAppState();
    EXPECT_EQ (state.getType().toString(), "root");

    restoreStartupKeys (state, juce::ValueTree());

    // Equal counts together with the same name at each index rule out a missing key, an extra key
    // and a changed order.
    ASSERT_EQ (state.getNumProperties(), static_cast<int> (getStartupKeys().size()));
    for (int i = 0; i < state.getNumProperties(); ++i)
    {
        const auto name = state.getPropertyName (i);
        EXPECT_EQ (name, getStartupKeys()[static_cast<size_t> (i)].key);
        EXPECT_FALSE (isTransientKey (name));
    }
    EXPECT_EQ (state.getNumChildren(), 0);
}

TEST (AppState, SavedValuesWinAndKeepTheirType)
{
    juce::ValueTree saved (appStateType);
    // The default of this key is a number, yet a saved text stays a text. Readers that cast it
    // still get 17, so the restore has no need to convert it.
    saved.setProperty (K::CURR_HPEQ_ID, "17", nullptr);
    saved.setProperty (K::Visible, false, nullptr);
    saved.setProperty (K::OnboardSessionID, "session-abc", nullptr);

    auto state = createAppState();
    state.setProperty (K::UserHRTFsLeft, 3, nullptr); // already there: the default must not replace it
    restoreStartupKeys (state, saved);

    EXPECT_TRUE (state[K::CURR_HPEQ_ID].isString());
    EXPECT_EQ (static_cast<int> (state[K::CURR_HPEQ_ID]), 17);
    EXPECT_FALSE (static_cast<bool> (state[K::Visible]));
    EXPECT_EQ (state[K::OnboardSessionID].toString(), "session-abc");
    EXPECT_EQ (static_cast<int> (state[K::UserHRTFsLeft]), 3);
    // Found neither in the saved tree nor in the state, so the default is filled in.
    EXPECT_EQ (static_cast<int> (state[K::UserPullsLeft]), -999);
}

TEST (AppState, SavedNumbersThatAnIntCannotHoldGiveTheDefault)
{
    struct Case
    {
        const char* name;
        juce::var saved;
        juce::var expected;
    };
    const Case cases[] {
        { "int", 3, 3 },
        { "whole double", 4.0, 4 },
        { "double cut toward zero", -2.75, -2 },
        { "double beyond int", 1.0e300, 0 },
        { "infinity", std::numeric_limits<double>::infinity(), 0 },
        { "NaN", std::numeric_limits<double>::quiet_NaN(), 0 },
        { "64-bit beyond int", juce::var (static_cast<juce::int64> (1) << 40), 0 },
        { "64-bit that fits", juce::var (static_cast<juce::int64> (-7)), -7 },
    };
    for (const auto& c : cases)
    {
        juce::ValueTree saved (appStateType);
        saved.setProperty (K::CURR_HPEQ_ID, c.saved, nullptr);
        auto state = createAppState();
        restoreStartupKeys (state, saved);
        EXPECT_TRUE (state[K::CURR_HPEQ_ID].isInt()) << c.name;
        EXPECT_EQ (state[K::CURR_HPEQ_ID], c.expected) << c.name;
    }
}

TEST (AppState, TransientRuleIsACaseSensitivePrefix)
{
    // The false rows each miss one part of the rule: the upper case, the underscore, or the
    // position at the start. The bare prefix with nothing after it counts as transient.
    const std::vector<std::pair<const char*, bool>> cases {
        { "TEMP_TreeIsGrown", true }, { "TEMP_", true },   { "temp_x", false },
        { "TEMPX", false },           { "XTEMP_", false }, { "ViewState", false },
    };

    for (const auto& [name, transient] : cases)
        EXPECT_EQ (isTransientKey (juce::Identifier (name)), transient) << name;
}

TEST (AppState, SetViewStateRemembersThePreviousScreen)
{
    auto state = createAppState();
    ChangeCounter counter;
    state.addListener (&counter);

    setViewState (state, ViewId::account);
    setViewState (state, ViewId::manageProfiles);

    EXPECT_EQ (static_cast<int> (state[K::ViewState]), ViewId::manageProfiles);
    EXPECT_EQ (static_cast<int> (state[K::PrevViewState]), ViewId::account);

    counter.changes.clear();
    // Without the check for an unchanged screen, this call would copy manageProfiles into
    // PrevViewState and the way back to account would be lost.
    setViewState (state, ViewId::manageProfiles);
    EXPECT_TRUE (counter.changes.isEmpty()) << "the same screen again must notify nobody";
    EXPECT_EQ (static_cast<int> (state[K::PrevViewState]), ViewId::account);

    setViewState (state, 5);
    // The order lets a listener that reacts to ViewState read a PrevViewState that already matches
    // it.
    EXPECT_EQ (counter.changes, juce::StringArray ("PrevViewState", "ViewState")) << "previous first";
    EXPECT_EQ (static_cast<int> (state[K::PrevViewState]), ViewId::manageProfiles);
    // The tree keeps a plain pointer to its listener, and `counter` is destroyed before `state`,
    // so it has to be taken off first.
    state.removeListener (&counter);
}

// Whatever type ViewState had before, both keys are integers after a change of screen: the text
// "2" is remembered as 2, 8.0 as 8, and a missing value as 0.
TEST (AppState, BothViewKeysAreAlwaysIntegers)
{
    const struct
    {
        const char* name;
        juce::var before;
        int previous;
    } cases[] = {
        { "no screen yet", juce::var(), 0 },
        { "a number saved as text", juce::var ("2"), 2 },
        { "a fractional number", juce::var (8.0), 8 },
        { "an integer", juce::var (9), 9 },
    };

    for (const auto& c : cases)
    {
        auto state = createAppState();
        if (! c.before.isVoid())
            state.setProperty (K::ViewState, c.before, nullptr);

        setViewState (state, ViewId::account);
        EXPECT_TRUE (state[K::ViewState].isInt()) << c.name;
        EXPECT_TRUE (state[K::PrevViewState].isInt()) << c.name;
        EXPECT_EQ (static_cast<int> (state[K::ViewState]), 1) << c.name;
        EXPECT_EQ (static_cast<int> (state[K::PrevViewState]), c.previous) << c.name;
    }

    // The same screen, held as text: read as a number, it is already shown.
    auto state = createAppState();
    state.setProperty (K::ViewState, "1", nullptr);
    setViewState (state, ViewId::account);
    EXPECT_FALSE (state.hasProperty (K::PrevViewState));
}

TEST (AppState, WritingTheSameValueAndTypeNotifiesNobody)
{
    auto state = createAppState();
    state.setProperty (K::Visible, true, nullptr);

    ChangeCounter counter;
    state.addListener (&counter);
    // ValueTree compares value and type with what it holds and skips the notification when both
    // match.
    state.setProperty (K::Visible, true, nullptr);
    EXPECT_TRUE (counter.changes.isEmpty());
    state.removeListener (&counter);
}

// Each of 4 threads adds one 500 times, so the counter must end at 2000. Without the lock around
// read and write, two threads could read the same number and one increment would be lost.
TEST (StateLock, SerialisesReadModifyWriteFromManyThreads)
{
    auto state = createAppState();
    state.setProperty (K::UserHRTFsRequested, 0, nullptr);

    constexpr int threads = 4;
    constexpr int increments = 500;
    std::vector<std::thread> workers;

    // Copying a ValueTree copies a reference to shared data, so the captured copies all act on one
    // tree.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([state, t]() mutable {
            for (int i = 0; i < increments; ++i)
            {
                {
                    const ScopedStateLock lock;
                    const int value = state[K::UserHRTFsRequested];
                    state.setProperty (K::UserHRTFsRequested, value + 1, nullptr);
                }
                // Called with the lock released: the test expects the call to guard its own read
                // and write of the two view keys. The parity of i + t makes neighbouring threads
                // ask for different screens at the same count.
                setViewState (state, (i + t) % 2 == 0 ? ViewId::account : ViewId::confirmation);
            }
        });

    for (auto& worker : workers)
        worker.join();

    const ScopedStateLock lock;
    EXPECT_EQ (static_cast<int> (state[K::UserHRTFsRequested]), threads * increments);
    // A change happens only when the new screen differs from the shown one, so the two keys can be
    // equal only if two changes got mixed up.
    EXPECT_NE (state[K::ViewState], state[K::PrevViewState]);
}
