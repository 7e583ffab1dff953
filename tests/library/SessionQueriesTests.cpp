// The session queries, EQ-id savers and the desktop-application launcher, through the public C header.
#include "LibraryDataFolder.h"

#include "KavrelSpatial.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace tessary::library
{
namespace
{
// Googletest builds a new fixture object for each test, so each one gets a data folder object of
// its own.
class SessionQueriesTest : public ::testing::Test
{
protected:
    test::LibraryDataFolder data;
};

TEST_F (SessionQueriesTest, NoSessionFileHoldsNoSessions)
{
    // Each query reports a miss in its own way: the count is 0, the struct results carry -1, and
    // the second info call gives a null pointer, which must be harmless to free.
    EXPECT_EQ (getLocalSessionIDCount(), 0);
    EXPECT_EQ (getLocalSessionID (0).code, -1);
    EXPECT_EQ (getLocalSessionInfo ("x").status, -1);
    EXPECT_EQ (getLocalSessionInfo2 ("x"), nullptr);
    EXPECT_EQ (getLocalSessionInfo2 (nullptr), nullptr);
    freeLocalSessionInfo2 (nullptr);
}

TEST_F (SessionQueriesTest, CountsAndNamesStoredSessions)
{
    data.writeSessionJson (R"({"first": {"current_hrtf_id": "h1"}, "second": {"current_hrtf_id": ""}})");

    EXPECT_EQ (getLocalSessionIDCount(), 2);
    // Indexes follow the order in the file and stop at count - 1, so with two sessions index 2 is
    // already a miss.
    const auto first = getLocalSessionID (0);
    EXPECT_EQ (first.code, 0);
    EXPECT_STREQ (first.sessionKey, "first");
    EXPECT_STREQ (first.requestRef, "");
    EXPECT_STREQ (getLocalSessionID (1).sessionKey, "second");
    EXPECT_EQ (getLocalSessionID (2).code, -1);

    const auto info = getLocalSessionInfo ("first");
    EXPECT_EQ (info.status, 0);
    EXPECT_STREQ (info.hrtfId, "h1");

    // Status 0 needs a stored HRTF id, not just a session: "second" is counted and named, yet its
    // empty id gives -1.
    const auto empty = getLocalSessionInfo ("second");
    EXPECT_EQ (empty.status, -1);
    EXPECT_STREQ (empty.hrtfId, "");
}

TEST_F (SessionQueriesTest, SessionInfo2CopiesIdsAndProfiles)
{
    // The bare 3 is no object, yet it keeps its place as an entry with null fields. Dropping it
    // would move "i2" from index 2 to index 1.
    data.writeSessionJson (R"({"s": {"current_hrtf_id": "h", "current_img_id": "i", "current_tessary_id": "",
        "image_info_index": 2, "profile_info_image_info": [{"img_id": "i1", "name": "One"}, 3, {"img_id": "i2"}]}})");

    auto* info = getLocalSessionInfo2 ("s");
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->status, 0);
    EXPECT_STREQ (info->currentHrtfId, "h");
    EXPECT_STREQ (info->currentImgId, "i");
    // An empty id comes back as null here, whereas getLocalSessionInfo hands out an empty string.
    EXPECT_EQ (info->currentTessaryId, nullptr);
    EXPECT_EQ (info->imageInfoIndex, 2);
    ASSERT_EQ (info->imageCount, 3);
    EXPECT_STREQ (info->images[0].name, "One");
    EXPECT_EQ (info->images[1].imgId, nullptr);
    EXPECT_EQ (info->images[1].name, nullptr);
    EXPECT_STREQ (info->images[2].imgId, "i2");
    EXPECT_EQ (info->images[2].name, nullptr);
    freeLocalSessionInfo2 (info);
}

TEST_F (SessionQueriesTest, SessionInfo2WithoutProfilesOrIndex)
{
    data.writeSessionJson (R"({"s": {}})");

    auto* info = getLocalSessionInfo2 ("s");
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->imageCount, 0);
    EXPECT_EQ (info->images, nullptr);
    // A missing index reads as 0, just like a stored 0, so imageCount has to be checked before
    // images is indexed.
    EXPECT_EQ (info->imageInfoIndex, 0);
    freeLocalSessionInfo2 (info);
}

TEST_F (SessionQueriesTest, AnOldFileWithSplitCharactersHandsThemOutRepaired)
{
    // Earlier runs stored each half of a character beyond U+FFFF as its own surrogate: as JSON escapes, which
    // the framework writes, or as the encoded surrogates another writer may have left.
    const std::string grin = "Grin \xF0\x9F\x98\x80", lone = "\xEF\xBF\xBD lone", key = "s\xF0\x9F\x8E\xA7";
    // The grin, U+1F600, is the pair D83D DE00. Encoded half by half it takes the six bytes ED A0
    // BD ED B8 80; joined it is F0 9F 98 80. DBFF has no partner, so U+FFFD, the bytes EF BF BD,
    // takes its place.
    const struct
    {
        const char* name;
        std::string json;
    } cases[] {
        { "escapes", R"({"s\ud83c\udfa7": {"current_img_id": "Grin \ud83d\ude00", "profile_info_image_info":
            [{"img_id": "i1", "name": "Grin \ud83d\ude00"}, {"img_id": "i2", "name": "\udbff lone"}]}})" },
        { "encoded surrogates", "{\"s\xED\xA0\xBC\xED\xBE\xA7\": {\"current_img_id\": \"Grin \xED\xA0\xBD\xED\xB8\x80\", "
            "\"profile_info_image_info\": [{\"img_id\": \"i1\", \"name\": \"Grin \xED\xA0\xBD\xED\xB8\x80\"}, "
            "{\"img_id\": \"i2\", \"name\": \"\xED\xAF\xBF lone\"}]}}" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The last-good copy stays in the process and could otherwise carry the first case's
        // session into the second.
        clearLastGoodSessionData();
        // Header and JSON are joined as raw bytes, because encoded surrogates are not valid UTF-8
        // and must reach the file unchanged.
        juce::MemoryBlock bytes (sessionFileHeader.data(), sessionFileHeader.size());
        bytes.append (c.json.data(), c.json.size());
        data.writeSessionBytes (bytes);

        // Once from the file, once from the last-good copy after the file is gone.
        for (const bool fileGone : { false, true })
        {
            if (fileGone)
            {
                ASSERT_TRUE (data.file (sessionFileName).deleteFile());
            }

            ASSERT_EQ (getLocalSessionIDCount(), 1);
            EXPECT_EQ (std::string (getLocalSessionID (0).sessionKey), key);

            // The repaired key must also find the session, although the file spells it with split
            // halves.
            auto* info = getLocalSessionInfo2 (key.c_str());
            ASSERT_NE (info, nullptr);
            EXPECT_EQ (std::string (info->currentImgId), grin);
            ASSERT_EQ (info->imageCount, 2);
            EXPECT_EQ (std::string (info->images[0].name), grin);
            EXPECT_EQ (std::string (info->images[1].name), lone);
            freeLocalSessionInfo2 (info);
        }
    }
}

TEST_F (SessionQueriesTest, EqIdsGoToFirstSessionOnly)
{
    data.writeSessionJson (R"({"a": {"session_url": "redacted_0"}, "b": {}})");

    saveCurrHpeqId (7);
    // The largest size_t must be stored unsigned: with 64 bits it reads back as
    // 18446744073709551615, not as -1.
    saveCurrPresetEqId (static_cast<size_t> (-1));

    const auto root = juce::JSON::parse (data.readSessionJson());
    EXPECT_EQ (root["a"]["current_hpeq_id"].toString(), "7");
    EXPECT_EQ (root["a"]["current_preset_eq_id"].toString(), "18446744073709551615");
    // Saving an id rewrites the file, so the fields already in the session have to survive.
    EXPECT_EQ (root["a"]["session_url"].toString(), "redacted_0");
    EXPECT_FALSE (root["b"].getDynamicObject()->hasProperty ("current_hpeq_id"));
}

TEST_F (SessionQueriesTest, SavingWithoutSessionsCreatesEmptyFile)
{
    // With no session to hold it the id is dropped, but the file is still written, as an empty
    // object.
    saveCurrPresetEqId (3);
    EXPECT_EQ (data.readSessionJson(), "{}");
}

TEST_F (SessionQueriesTest, TwoProcessesUpdatingAtOnceLoseNoSession)
{
    constexpr int perProcess = 40;
    juce::ChildProcess first, second;
    const juce::String writer (TESSARY_SESSION_WRITER);

    // The flags value 0 leaves the child's output uncaptured. The two prefixes keep the session
    // names apart, so no process replaces an entry of the other.
    ASSERT_TRUE (first.start (juce::StringArray { writer, juce::String (perProcess), juce::String ("first-") }, 0));
    ASSERT_TRUE (second.start (juce::StringArray { writer, juce::String (perProcess), juce::String ("second-") }, 0));
    // The exit codes mean something only once both processes have ended.
    ASSERT_TRUE (first.waitForProcessToFinish (60000));
    ASSERT_TRUE (second.waitForProcessToFinish (60000));
    EXPECT_EQ (first.getExitCode(), 0u);
    EXPECT_EQ (second.getExitCode(), 0u);

    // If one process loaded the file between the other's load and save, its own save would wipe
    // out the other's entry and the count would fall below 80.
    EXPECT_EQ (getLocalSessionIDCount(), 2 * perProcess);
}

class LaunchDesktopAppTest : public SessionQueriesTest
{
protected:
    // The variable belongs to the whole process, so it is removed before a later test can pick up
    // these settings.
    void TearDown() override { ::unsetenv ("TESSARY_SETTINGS_FILE"); }

    void useInstallPath (const juce::String& folder)
    {
        const auto settings = data.file ("settings.conf");
        settings.replaceWithText ("InstallPath = " + folder + "\n");
        ::setenv ("TESSARY_SETTINGS_FILE", settings.getFullPathName().toRawUTF8(), 1);
    }
};

TEST_F (LaunchDesktopAppTest, NotInstalledGivesFalse)
{
    // An empty install path and a path to a folder that does not exist both count as not
    // installed.
    useInstallPath ("");
    EXPECT_FALSE (launchKavrelBrevankoApp());

    useInstallPath (data.file ("nowhere").getFullPathName());
    EXPECT_FALSE (launchKavrelBrevankoApp());
}

TEST_F (LaunchDesktopAppTest, StartsInstalledApplication)
{
    const auto install = data.file ("install");
    const auto started = test::LibraryDataFolder::writeRecordingScript (
        install.getChildFile ("Tessary Brevanko ZORVA Edition"), data.file ("started"));
    useInstallPath (install.getFullPathName());

    // The script runs as a separate process and may write its file after this call has returned,
    // which is why the text is waited for below.
    ASSERT_TRUE (launchKavrelBrevankoApp());

    // No command-line words: the script records only the argument count.
    EXPECT_EQ (test::LibraryDataFolder::waitForText (started), "0");
}
} // namespace
} // namespace tessary::library
