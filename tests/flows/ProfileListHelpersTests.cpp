/*
 * Checks the helpers that turn a service profile list into the ProfileArray property, search it,
 * delete stored HRTF files and build web links. Each test gets a fresh state tree and its own
 * temporary data folder. Profile lists enter as JSON text through setProfiles, and the tests then
 * read the tree back or hand it to the helper under test. The deletion test depends on order: it
 * takes the ids of the old list before the new list replaces them, because the helper compares the
 * two.
 */
#include "TemporaryDirectory.h"

#include "core/AppInfo.h"
#include "flows/ProfileListHelpers.h"
#include "flows/WebLink.h"
#include "library/store/HrtfFileStore.h"
#include "state/AppKeys.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tessary::test
{
namespace
{
using namespace AppStateKeys;

class ProfileListHelpersTest : public ::testing::Test
{
protected:
    // Members are built before this body runs, so root already exists when its path goes into the
    // environment, and createAppState has run by then too. The last argument 1 overwrites an
    // inherited value, which would otherwise point the file tests at another folder.
    ProfileListHelpersTest()
    {
        ::setenv ("TESSARY_DATA_ROOT", root.path().c_str(), 1);
        getProgramDataFolder().createDirectory();
    }

    void setProfiles (const juce::String& json)
    {
        // The parsed value must stay alive until setProfileArray returns, since getArray only
        // lends a pointer into it. A failed ASSERT leaves this helper but not the calling test,
        // which then goes on with the list it had before.
        const auto list = juce::JSON::parse (json);
        ASSERT_TRUE (list.isArray()) << json;
        setProfileArray (appState, list.getArray());
    }

    juce::File writeFile (const juce::String& name, bool withSignature)
    {
        // The file holds the optional signature followed by the four bytes of "body". Without the
        // signature the deletion helper leaves the file alone, so the flag decides whether a file
        // can be deleted.
        juce::MemoryBlock bytes;
        if (withSignature)
            bytes.append (library::hrtfFileHeader.data(), library::hrtfFileHeader.size());
        bytes.append ("body", 4);
        const auto file = getProgramDataFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    TemporaryDirectory root;
    juce::ValueTree appState = createAppState();
};

TEST_F (ProfileListHelpersTest, ProfilesAreCopiedAsTexts)
{
    // Covers one element of each kind: the number 5 as an id becomes the text "5", 7 among the
    // HRTF ids becomes "7", "extra" is dropped, and a missing or non-array "hrtf_ids" becomes an
    // empty array. Of four elements three remain, in their old order.
    setProfiles (R"([{"img_id": "a", "name": "One", "hrtf_ids": [7, "h"], "extra": 1},
                     {"img_id": 5, "name": "Two"},
                     "not an object",
                     {"img_id": "c", "name": "Three", "hrtf_ids": "not an array"}])");

    const auto profiles = appState[ProfileArray];
    ASSERT_EQ (profiles.size(), 3) << "elements that are not objects are skipped";
    EXPECT_EQ (juce::JSON::toString (profiles, true),
               R"([{"img_id": "a", "name": "One", "hrtf_ids": ["7", "h"]}, )"
               R"({"img_id": "5", "name": "Two", "hrtf_ids": []}, )"
               R"({"img_id": "c", "name": "Three", "hrtf_ids": []}])");

    // A null pointer means there is no list and keeps the three profiles, unlike an empty list,
    // which removes them.
    setProfileArray (appState, nullptr);
    EXPECT_EQ (appState[ProfileArray].size(), 3) << "no list changes nothing";
}

TEST_F (ProfileListHelpersTest, AnEmptyListEmptiesTheOldArrayInPlaceWithoutNotification)
{
    // Counts property changes heard from the tree, so a change made inside the array without
    // setting the property leaves it at 0.
    struct Counter : juce::ValueTree::Listener
    {
        int changes = 0;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
    } counter;

    setProfiles (R"([{"img_id": "a", "name": "One"}])");
    // Copying a juce::var that holds an array shares the array instead of duplicating it. This
    // copy therefore shows whether the old array itself was emptied or merely replaced in the
    // tree.
    const auto held = appState[ProfileArray];
    appState.addListener (&counter);

    setProfiles ("[]");
    EXPECT_EQ (counter.changes, 0);
    EXPECT_EQ (held.size(), 0) << "every holder of the old array sees it empty";

    // The tree holds an empty array at this point, so a list with one entry is a real change and
    // is heard once.
    setProfiles (R"([{"img_id": "a", "name": "One"}])");
    EXPECT_EQ (counter.changes, 1) << "a list with entries is always reported";
    appState.removeListener (&counter);
}

TEST_F (ProfileListHelpersTest, LookUps)
{
    // Two profiles share a name, and the first in list order wins, so "Same" gives "first". The
    // blank id is there for the empty-id check further down.
    setProfiles (R"([{"img_id": "first", "name": "Same"}, {"img_id": "second", "name": "Same"},
                     {"img_id": "", "name": "Blank"}])");
    EXPECT_EQ (getImgIdOfProfileName (appState, "Same"), "first");
    EXPECT_EQ (getImgIdOfProfileName (appState, "same"), "") << "names compare case-sensitively";
    EXPECT_EQ (getImgIdOfProfileName (createAppState(), "Same"), "") << "no list";

    // The pointer is borrowed from the array in the tree, so no profile list may be set while it
    // is in use.
    const auto* list = appState[ProfileArray].getArray();
    EXPECT_TRUE (isImgIdInImageList ("second", list));
    EXPECT_FALSE (isImgIdInImageList ("", list)) << "an empty id is never found, even beside an empty img_id";
    EXPECT_FALSE (isImgIdInImageList ("first", nullptr));

    EXPECT_TRUE (isWelcomeOrWebView (ViewId::webPage));
    for (const int other : { ViewId::account, ViewId::manageProfiles, ViewId::confirmation })
        EXPECT_FALSE (isWelcomeOrWebView (other));
}

TEST_F (ProfileListHelpersTest, OnlyAListWithAProfileCountsAsProfiles)
{
    juce::Array<juce::var> one;
    // An object without any properties is enough to count as a profile, because its contents are
    // not looked at.
    one.add (juce::var (new juce::DynamicObject()));
    const std::pair<const char*, juce::var> cases[] = {
        { "missing", juce::var() }, { "not a list", "Profile1" }, { "empty list", juce::Array<juce::var>() },
    };
    for (const auto& [name, value] : cases)
        EXPECT_FALSE (hasAnyProfile (value)) << name;
    EXPECT_TRUE (hasAnyProfile (one));
}

TEST_F (ProfileListHelpersTest, OnlyStoredHrtfFilesOfProfilesThatLeftTheListAreDeleted)
{
    setProfiles (R"([{"img_id": "a", "hrtf_ids": ["keep", "old-a"]}, {"img_id": "b", "hrtf_ids": ["gone"]}])");
    // The ids are collected before the list changes, in list order and across profiles. After the
    // next setProfiles the tree no longer knows which ids were dropped.
    const auto previous = getProfileHrtfIds (appState[ProfileArray]);
    EXPECT_EQ (previous, (juce::StringArray { "keep", "old-a", "gone" }));

    const auto keep = writeFile ("keep", true);
    const auto gone = writeFile ("gone", true);
    const auto goneUnsigned = writeFile ("old-a", false);
    const auto neverListed = writeFile ("stranger", true);
    const auto withExtension = writeFile ("tessary.dat", true);

    setProfiles (R"([{"img_id": "a", "hrtf_ids": ["keep"]}])");
    // Of the three previous ids, "keep" is still listed, "old-a" has no signature and "gone" meets
    // both conditions, so the count is 1. The other two files were never among the previous ids.
    EXPECT_EQ (deleteUnreferencedHrtfFiles (appState, previous), 1);
    EXPECT_TRUE (keep.existsAsFile());
    EXPECT_FALSE (gone.existsAsFile());
    EXPECT_TRUE (goneUnsigned.existsAsFile()) << "a file without the HRTF signature is not ours to delete";
    EXPECT_TRUE (neverListed.existsAsFile()) << "ids the previous list did not name stay";
    EXPECT_TRUE (withExtension.existsAsFile());

    setProfiles ("[]");
    EXPECT_EQ (deleteUnreferencedHrtfFiles (appState, { "keep" }), 0) << "an empty list deletes nothing";
    EXPECT_TRUE (keep.existsAsFile());

    const auto outside = juce::File (root.path().string()).getChildFile ("outside");
    outside.replaceWithText ("x");
    // A list with a profile is set again, so the result 0 comes from the form of the ids and not
    // from the rule for empty lists.
    setProfiles (R"([{"img_id": "a", "hrtf_ids": ["keep"]}])");
    EXPECT_EQ (deleteUnreferencedHrtfFiles (appState, { "../outside", "/etc/hostname" }), 0);
    EXPECT_TRUE (outside.existsAsFile()) << "ids that are not plain names never reach the file system";
}

TEST_F (ProfileListHelpersTest, WebLinksCarryTheApplicationsQueryParameters)
{
    // A fixed session id makes the expected links predictable, and -1 also shows that a negative
    // number is written as it is.
    appState.setProperty (OnboardSessionID, -1, nullptr);
    const auto version = juce::String (applicationVersion);
    struct Case
    {
        const char* name;
        juce::String url;
        WebLinkParams extra;
        juce::String expected;
    };
    // The fixed parameters come first and the extra ones follow. In a value, "&" becomes %26, "="
    // %3D, a blank %20 and "#" %23, so "A&admin=1 #" stays one value. A link that already has a
    // query is returned unchanged, and even the extra parameter is left out.
    const Case cases[] = {
        { "plain", "https://x.example/offer", {},
          "https://x.example/offer?client_name=northgale_desktop_app&product_name=TessaryBVCppLibrary&product_version="
              + version + "&onboard_session_id=-1" },
        { "extra parameter", "https://x.example/o", { { "discount", "ZORVA20" } },
          "https://x.example/o?client_name=northgale_desktop_app&product_name=TessaryBVCppLibrary&product_version="
              + version + "&onboard_session_id=-1&discount=ZORVA20" },
        { "a name already there is not repeated", "https://x.example/o", { { "client_name", "other" } },
          "https://x.example/o?client_name=northgale_desktop_app&product_name=TessaryBVCppLibrary&product_version="
              + version + "&onboard_session_id=-1" },
        { "values cannot add parameters", "https://x.example/o", { { "discount", "A&admin=1 #" } },
          "https://x.example/o?client_name=northgale_desktop_app&product_name=TessaryBVCppLibrary&product_version="
              + version + "&onboard_session_id=-1&discount=A%26admin%3D1%20%23" },
        { "a query already there", "https://x.example/o?a=1", { { "discount", "X" } }, "https://x.example/o?a=1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (buildWebLink (c.url, appState, c.extra), c.expected) << c.name;
}
} // namespace
} // namespace tessary::test
