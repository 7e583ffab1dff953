#include "LibraryDataFolder.h"

#include "library/session/SessionFile.h"

#include <gtest/gtest.h>

namespace tessary::library
{
namespace
{
class SessionFileTest : public ::testing::Test
{
protected:
    juce::var load() { return loadSessionFile (data.file (sessionFileName)); }

    test::LibraryDataFolder data;
};

TEST_F (SessionFileTest, SavesSignatureAndOneLineJson)
{
    juce::var root;
    setStoredSessionUrl (root, "s1", "redacted_0");
    saveSessionFile (data.file (sessionFileName), root);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (data.file (sessionFileName).loadFileAsData (bytes));
    const juce::MemoryBlock header (sessionFileHeader.data(), 8);
    EXPECT_EQ (juce::MemoryBlock (bytes.getData(), 8), header);
    EXPECT_EQ (data.readSessionJson(), "{\"s1\": {\"session_url\": \"redacted_0\"}}");
}

TEST_F (SessionFileTest, SavingVoidWritesEmptyObjectAndReplacesCallersValue)
{
    juce::var root;
    saveSessionFile (data.file (sessionFileName), root);

    EXPECT_TRUE (root.isObject());
    EXPECT_EQ (data.readSessionJson(), "{}");
}

TEST_F (SessionFileTest, UnreadableFilesLoadAsVoidWithoutLastGoodCopy)
{
    const struct
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        { "signature only", { 0xE3, 0xBD, 0xF0, 0x01, 0x01, 0x01, 0x00, 0x00 } },
        { "wrong first byte", { 0xE4, 0xBD, 0xF0, 0x01, 0x01, 0x01, 0x00, 0x00, '{', '}' } },
        { "HRTF signature", { 0xE3, 0xBD, 0xF0, 0x02, 0x01, 0x01, 0x00, 0x00, '{', '}' } },
        { "not JSON", { 0xE3, 0xBD, 0xF0, 0x01, 0x01, 0x01, 0x00, 0x00, '{', 'x' } },
        { "short", { 0xE3, 0xBD } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clearLastGoodSessionData();
        data.writeSessionBytes (juce::MemoryBlock (c.bytes.data(), c.bytes.size()));
        EXPECT_TRUE (load().isVoid());
    }
}

TEST_F (SessionFileTest, TextAfterZeroByteIsIgnored)
{
    juce::MemoryBlock bytes (sessionFileHeader.data(), 8);
    const char text[] = "{\"a\": {}}\0garbage";
    bytes.append (text, sizeof (text) - 1);
    data.writeSessionBytes (bytes);

    EXPECT_EQ (getStoredSessionCount (load()), 1);
}

TEST_F (SessionFileTest, DamagedFileIsRewrittenFromLastGoodCopy)
{
    data.writeSessionJson ("{\"first\": {\"session_url\": \"redacted_0\"}}");
    ASSERT_EQ (getStoredSessionCount (load()), 1);

    data.writeSessionBytes (juce::MemoryBlock (sessionFileHeader.data(), 8));
    const auto restored = load();

    EXPECT_EQ (getStoredSessionUrl (restored, "first"), "redacted_0");
    EXPECT_EQ (data.readSessionJson(), "{\"first\": {\"session_url\": \"redacted_0\"}}");
}

TEST_F (SessionFileTest, SaveLeavesNoTemporaryFileBehind)
{
    juce::var root;
    for (int i = 0; i < 5; ++i)
    {
        setStoredSessionUrl (root, "s" + juce::String (i), "u");
        saveSessionFile (data.file (sessionFileName), root);
    }

    EXPECT_EQ (data.folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (data.folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_EQ (getStoredSessionCount (load()), 5);
}

TEST_F (SessionFileTest, SessionsKeepCreationOrder)
{
    data.writeSessionJson ("{\"zeta\": {}, \"alpha\": {}}");
    const auto root = load();

    EXPECT_STREQ (getStoredSessionId (root, 0).sessionKey, "zeta");
    EXPECT_EQ (getStoredSessionId (root, 0).code, 0);
    EXPECT_STREQ (getStoredSessionId (root, 1).sessionKey, "alpha");
    EXPECT_EQ (getStoredSessionId (root, 2).code, -1);
    EXPECT_EQ (getStoredSessionId (root, -1).code, -1);
    EXPECT_STREQ (getStoredSessionId (root, 2).sessionKey, "");
}

TEST_F (SessionFileTest, LongKeysAreCutAtCharacterBoundary)
{
    // 62 ASCII bytes and a two-byte character do not fit 63 bytes: the character is dropped whole.
    const auto key = juce::String::repeatedString ("k", 62) + juce::String::fromUTF8 ("\xc3\xa9");
    juce::var root;
    setStoredSessionUrl (root, key, "u");

    EXPECT_EQ (juce::String (getStoredSessionId (root, 0).sessionKey), juce::String::repeatedString ("k", 62));
}

TEST_F (SessionFileTest, AccessorsConvertLeniently)
{
    const auto root = juce::JSON::parse (R"({"s": {"image_info_index": 4, "current_hpeq_id": "7x",
                                              "profile_info_image_info": "not an array"}, "t": 5})");
    const auto* session = getSession (root, "s");
    ASSERT_NE (session, nullptr);

    EXPECT_EQ (getSessionInt (session, "current_hpeq_id", -1), 7);
    EXPECT_EQ (getSessionString (session, "image_info_index"), "4");
    EXPECT_EQ (getSessionInt (session, "missing", -1), -1);
    EXPECT_EQ (getSessionString (session, "missing"), "");
    EXPECT_EQ (getSessionArray (session, "profile_info_image_info").size(), 0);
    EXPECT_EQ (getSession (root, "t"), nullptr);
    EXPECT_EQ (getSession (root, ""), nullptr);
    EXPECT_EQ (getSession (juce::var(), "s"), nullptr);
}

TEST_F (SessionFileTest, NonObjectRootHoldsNoSessionsAndStaysUnchanged)
{
    auto root = juce::JSON::parse ("[1, 2]");

    EXPECT_EQ (setStoredSessionUrl (root, "s", "u"), nullptr);
    EXPECT_EQ (getStoredSessionCount (root), 0);
    saveSessionFile (data.file (sessionFileName), root);
    EXPECT_EQ (data.readSessionJson(), "[1, 2]");
}

TEST_F (SessionFileTest, ModifyAddsToWhatIsStored)
{
    data.writeSessionJson ("{\"a\": {}}");
    modifySessionFile ([] (juce::var& root) { setStoredSessionUrl (root, "b", "u"); });

    const auto root = load();
    EXPECT_EQ (getStoredSessionCount (root), 2);
    EXPECT_STREQ (getStoredSessionId (root, 1).sessionKey, "b");
}
} // namespace
} // namespace tessary::library
