/*
 * Checks the file that keeps the sessions: an 8-byte signature followed by JSON text. Most tests
 * write exact bytes into a data folder of their own, load them through the fixture and look at the
 * result with the accessors; others save and inspect the bytes. A load that succeeds leaves a
 * last-good copy in memory, from which a later unreadable file is answered and rewritten. Since
 * that copy outlasts the file, tests that expect a void result clear it before each case.
 */
#include "LibraryDataFolder.h"
#include "PlantedInPlace.h"

#include "library/session/SessionFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

namespace tessary::library
{
namespace
{
// GoogleTest builds a new fixture for each test, so every test starts with its own `data`.
class SessionFileTest : public ::testing::Test
{
protected:
    juce::var load() { return loadSessionFile (data.file (sessionFileName)); }

    test::LibraryDataFolder data;
};

// The void `root` turns into an object when the first URL is set. The text is compared character
// by character, so spacing and the single line are part of the format.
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

// `root` is taken by reference: saving a void value turns the caller's variable into an empty
// object too, matching what was written.
TEST_F (SessionFileTest, SavingVoidWritesEmptyObjectAndReplacesCallersValue)
{
    juce::var root;
    saveSessionFile (data.file (sessionFileName), root);

    EXPECT_TRUE (root.isObject());
    EXPECT_EQ (data.readSessionJson(), "{}");
}

// Each case breaks one thing. Two have readable JSON after a signature that differs in a single
// byte, so the signature alone must decide; the HRTF one differs only in its fourth byte.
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
        // Without this, a last-good copy would be returned in place of the void that is expected.
        clearLastGoodSessionData();
        data.writeSessionBytes (juce::MemoryBlock (c.bytes.data(), c.bytes.size()));
        EXPECT_TRUE (load().isVoid());
    }
}

// Whoever can write the data folder may put something at the session file's name that no save leaves there. The load
// (in the game's audio plugin) neither waits on it, nor follows it, nor reads it whole: it counts as an unreadable
// file, giving the last-good copy, written back where it can be, or without one nothing.
TEST_F (SessionFileTest, WhatStandsInPlaceOfTheFileLoadsAsAnUnreadableFile)
{
    const auto place = std::filesystem::path (data.file (sessionFileName).getFullPathName().toStdString());
    const auto goodFile = data.file ("elsewhere.qlk");
    // A valid session file of 8 signature bytes and 15 of text. If the load followed the link to
    // it, the result would show "planted", which neither expected outcome contains.
    juce::MemoryBlock goodBytes (sessionFileHeader.data(), sessionFileHeader.size());
    goodBytes.append ("{\"planted\": {}}", 15);
    ASSERT_TRUE (goodFile.replaceWithData (goodBytes.getData(), goodBytes.getSize()));

    for (const auto& thing : test::thingsPlantedInPlaceOf (maximumSessionFileBytes))
        for (const bool withLastGood : { false, true })
        {
            SCOPED_TRACE (testing::Message() << thing.name << (withLastGood ? ", with" : ", without") << " a last-good copy");
            // Each round starts without a copy and with the name free. The previous round may have
            // left a planted thing there, even a folder, or the file written back from the copy.
            clearLastGoodSessionData();
            std::filesystem::remove_all (place);

            if (withLastGood)
            {
                // Loading this file once is what creates the last-good copy. The file is then
                // removed so that the thing can be planted under its name.
                data.writeSessionJson ("{\"kept\": {}}");
                ASSERT_EQ (getStoredSessionCount (load()), 1);
                std::filesystem::remove (place);
            }

            if (! thing.plant (place, goodFile.getFullPathName().toStdString()))
            {
                EXPECT_NE (::geteuid(), 0u) << "only a user who cannot make devices skips this case";
                continue;
            }

            bool ended = false;
            const auto root = test::callWithDeadline (place, [this] { return load(); }, ended);
            EXPECT_TRUE (ended) << "the load waits";
            // A void var prints as "null", so one comparison covers both outcomes: "kept" from the
            // copy, or nothing.
            EXPECT_EQ (juce::JSON::toString (root, true), juce::String (withLastGood ? "{\"kept\": {}}" : "null"));

            juce::MemoryBlock goodAfter;
            // Writing the copy back must replace the link itself; writing through it would
            // overwrite the good file.
            EXPECT_TRUE (goodFile.loadFileAsData (goodAfter) && goodAfter == goodBytes) << "what a link led to changed";
        }
}

// The bound counts the whole file, signature included; the zero bytes of a sparse end close the text.
TEST_F (SessionFileTest, AFileExactlyAtTheBoundIsRead)
{
    data.writeSessionJson ("{\"a\": {}}");
    // Growing the file fills it with zero bytes up to the bound. One byte more is the last case of
    // the test above, which must be refused.
    std::filesystem::resize_file (data.file (sessionFileName).getFullPathName().toStdString(), maximumSessionFileBytes);

    EXPECT_EQ (getStoredSessionCount (load()), 1);
}

TEST_F (SessionFileTest, TextAfterZeroByteIsIgnored)
{
    juce::MemoryBlock bytes (sessionFileHeader.data(), 8);
    const char text[] = "{\"a\": {}}\0garbage";
    // The array's size counts past the zero inside the text, which strlen would not: 9 bytes of
    // JSON, the zero and 7 of garbage make 17. The literal's own closing zero is left out.
    bytes.append (text, sizeof (text) - 1);
    data.writeSessionBytes (bytes);

    EXPECT_EQ (getStoredSessionCount (load()), 1);
}

// The first load keeps the copy; the second finds only a signature. It must both return the kept
// sessions and put them back on disk.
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

    // Names of save temporaries start with a dot, so the count without hidden files could miss
    // one; the second count includes them.
    EXPECT_EQ (data.folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (data.folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_EQ (getStoredSessionCount (load()), 5);
}

// Text is rejected as a whole rather than read in part. The truncated character, for instance,
// follows a complete object, and the file still counts as damaged.
TEST_F (SessionFileTest, TextThatIsNotUtf8OrHoldsUnreadableNumbersLoadsAsDamaged)
{
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        { "overlong UTF-8 in a key", "{\"k\xC0\xAF\": {}}" },
        { "truncated UTF-8 at the end", "{\"k\": {}}\xE2\x82" },
        { "19-digit index", "{\"k\": {\"image_info_index\": 1234567890123456789}}" },
        { "exponent beyond any double", "{\"k\": {\"image_info_index\": 1e99999999999}}" },
        { "nesting deeper than the parser may recurse", "{\"k\": " + std::string (1000, '[') },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clearLastGoodSessionData();
        juce::MemoryBlock bytes (sessionFileHeader.data(), 8);
        bytes.append (c.text.data(), c.text.size());
        data.writeSessionBytes (bytes);
        EXPECT_TRUE (load().isVoid());
    }

    // With a last-good copy, such a file is rewritten from it, as any damaged file is.
    data.writeSessionJson ("{\"first\": {}}");
    ASSERT_EQ (getStoredSessionCount (load()), 1);
    // This write is readable JSON, but its number has 19 digits; the load must drop it and restore
    // the version remembered just above.
    data.writeSessionJson ("{\"first\": {\"image_info_index\": 1234567890123456789}}");
    EXPECT_EQ (getStoredSessionCount (load()), 1);
    EXPECT_EQ (data.readSessionJson(), "{\"first\": {}}");
}

// A value outside int gives the caller's default, whether stored as number or text. "-2147483648"
// just fits, "2147483648" is one too large, and 2147483647.5 loses its fraction first and so fits.
TEST_F (SessionFileTest, IndexesOutsideIntReadAsMissing)
{
    data.writeSessionJson (R"({"s": {"a": 1e300, "b": -3000000000, "c": "-2147483648", "d": "2147483648",
                                     "e": 2147483647.5, "f": -1.5e300}})");
    const auto root = load();
    const auto* session = getSession (root, "s");
    ASSERT_NE (session, nullptr);

    EXPECT_EQ (getSessionInt (session, "a", -1), -1);
    EXPECT_EQ (getSessionInt (session, "b", -1), -1);
    EXPECT_EQ (getSessionInt (session, "c", -1), std::numeric_limits<int>::min());
    EXPECT_EQ (getSessionInt (session, "d", 0), 0);
    EXPECT_EQ (getSessionInt (session, "e", -1), 2147483647);
    EXPECT_EQ (getSessionInt (session, "f", 0), 0);
}

TEST_F (SessionFileTest, SaveRemovesTemporaryFilesThatInterruptedSavesLeftOnceTheyAreOld)
{
    const auto target = data.file (sessionFileName);
    // One minute beyond the grace period, so the two files given this time count as old.
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (temporaryFileGracePeriod.count() + 1);
    const auto oldTemporary = data.file (".qtb_qalo.qlk.part1a2b3c4d");
    const auto youngTemporary = data.file (".qtb_qalo.qlk.part5e6f7a8b");
    const auto otherFilesTemporary = data.file (".tessary.dat.part0");
    for (const auto& file : { oldTemporary, youngTemporary, otherFilesTemporary })
        ASSERT_TRUE (file.replaceWithText ("{"));
    ASSERT_TRUE (oldTemporary.setLastModificationTime (old));
    ASSERT_TRUE (otherFilesTemporary.setLastModificationTime (old));

    juce::var root;
    setStoredSessionUrl (root, "s", "u");
    saveSessionFile (target, root);

    EXPECT_FALSE (oldTemporary.exists());
    EXPECT_TRUE (youngTemporary.exists()) << "a younger one may be another save's";
    EXPECT_TRUE (otherFilesTemporary.exists()) << "only the session file's own";
    EXPECT_EQ (getStoredSessionCount (load()), 1);
}

// "zeta" stands before "alpha", so any sorting by name would show. An index below 0 or past the
// end gives code -1 and an empty key, not a null pointer.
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

// 62 + 2 = 64 bytes exceed the 63 available. Cutting at byte 63 would leave half a character, so
// the key ends after 62.
TEST_F (SessionFileTest, LongKeysAreCutAtCharacterBoundary)
{
    // 62 ASCII bytes and a two-byte character do not fit 63 bytes: the character is dropped whole.
    const auto key = juce::String::repeatedString ("k", 62) + juce::String::fromUTF8 ("\xc3\xa9");
    juce::var root;
    setStoredSessionUrl (root, key, "u");

    EXPECT_EQ (juce::String (getStoredSessionId (root, 0).sessionKey), juce::String::repeatedString ("k", 62));
}

// Wrong types are converted where possible: "7x" reads as 7 and the number 4 as "4". A text in
// place of an array gives an empty array, and a session that is no object, like "t", gives null.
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

// Only a void root is replaced by an object. An array is left as it is: setting a URL returns
// null, and saving writes the array back.
TEST_F (SessionFileTest, NonObjectRootHoldsNoSessionsAndStaysUnchanged)
{
    auto root = juce::JSON::parse ("[1, 2]");

    EXPECT_EQ (setStoredSessionUrl (root, "s", "u"), nullptr);
    EXPECT_EQ (getStoredSessionCount (root), 0);
    saveSessionFile (data.file (sessionFileName), root);
    EXPECT_EQ (data.readSessionJson(), "[1, 2]");
}

// The function given to modifySessionFile() receives the stored root, and its changes are saved
// afterwards. Session "a" must survive, and the new one comes after it.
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
