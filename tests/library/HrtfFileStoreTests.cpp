/*
 * Stores HRTF blocks as encrypted files in a fresh data folder, then reads them back through the
 * signature check and the temporary plain copy. Several tests build a file by hand, from a
 * signature and a chosen body, to reach states that a normal store does not leave. Permission
 * tests clear the umask and start a watch before the write, so that a file created too open and
 * narrowed afterwards would be noticed.
 */
#include "FileModeWatch.h"
#include "LibraryDataFolder.h"
#include "PlantedInPlace.h"

#include "library/store/HrtfFileStore.h"

#include <kavrel_uniqueid/uniqueid/EncryptedBlock.h>
#include <kavrel_uniqueid/uniqueid/EncryptionKeys.h>
#include <kavrel_uniqueid/uniqueid/MachineIdentity.h>

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace tessary::library
{
namespace
{
juce::MemoryBlock bytesOf (const char* text) { return juce::MemoryBlock (text, std::strlen (text)); }

// Gives an empty block when the file cannot be read, so a comparison with expected content then
// fails.
juce::MemoryBlock readFile (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// The body is appended as it is: the caller decides whether it is sealed or plain.
juce::MemoryBlock withSignature (const FileSignature& signature, const juce::MemoryBlock& body)
{
    juce::MemoryBlock block (signature.data(), signature.size());
    block.append (body.getData(), body.getSize());
    return block;
}

class HrtfFileStoreTest : public ::testing::Test
{
protected:
    // Its constructor points the data root at a temporary folder, so the paths these tests ask for
    // lie inside it.
    test::LibraryDataFolder data;
};

TEST (HrtfIds, OnlyPlainNamesNameFiles)
{
    // The length limit falls between 128 and 129 characters. A dot may end a name but not begin
    // it. Some names are refused although their characters are all allowed, such as that of the
    // session file, qtb_qalo.qlk, which an id must not be able to overwrite.
    const struct
    {
        juce::String id;
        bool plain;
    } cases[] = {
        { "hrtf-0001", true },
        { "A.b_c-9", true },
        { juce::String::repeatedString ("a", 128), true },
        { juce::String::repeatedString ("a", 129), false },
        { "", false },
        { ".", false },
        { "..", false },
        { "a/b", false },
        { "..\\x", false },
        { "C:x", false },
        { "qtb_qalo.qlk", false },
        { "error.log", false },
        { "tessary.dat", false },
        { "tessary_bak.dat", false },
        { "EBWebView", false },
        { "instance.channel", false },
        { "tessary.dat.partial", false },
        { ".qtb_qalo.qlk.lock", false },
        { ".hidden", false },
        { "a.", true },
        { "temp_123", false },
        { "has space", false },
        { juce::String::fromUTF8 ("caf\xc3\xa9"), false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (isPlainHrtfId (c.id), c.plain) << c.id;
        // A refused id must get no path at all, so a caller cannot build one by skipping the
        // check.
        EXPECT_EQ (getHrtfFilePath (c.id).has_value(), c.plain) << c.id;
    }
}

TEST (HrtfKeys, KeyHashesIdentityThenItsLowerCase)
{
    // An identity "AB" would be hashed as the bytes "ABab". The order matters: another one gives
    // another key, and files already stored would no longer open with it.
    const auto id = getDeviceId();
    juce::MemoryBlock text;
    text.append (id.toRawUTF8(), id.getNumBytesAsUTF8());
    text.append (id.toLowerCase().toRawUTF8(), id.getNumBytesAsUTF8());
    const auto digest = juce::SHA256 (text).getRawData();

    const auto key = getHrtfKey();
    ASSERT_EQ (key.size(), 32u);
    EXPECT_EQ (juce::MemoryBlock (key.data(), key.size()), digest);
}

TEST_F (HrtfFileStoreTest, StoreEncryptsBehindSignatureOwnerOnly)
{
    // No umask to narrow a wider mode, and a watch that would see a later chmod: the file is born owner-only.
    const test::ScopedUmask noMask (0);
    test::MetadataChangeWatch watch (data.folder().getFullPathName().toStdString());

    const auto file = *getHrtfFilePath ("hrtf-1");
    ASSERT_TRUE (storeHrtfFile (file, bytesOf ("SOFA payload")));
    EXPECT_FALSE (watch.sawChange());

    auto stored = readFile (file);
    // For these 12 bytes of text the file has 48: 8 of signature, 12 of nonce, 12 of encrypted
    // text and 16 of tag.
    ASSERT_EQ (stored.getSize(), 8u + 12u + 12u + 16u);
    EXPECT_EQ (juce::MemoryBlock (stored.getData(), 8), juce::MemoryBlock (hrtfFileHeader.data(), 8));
    EXPECT_TRUE (fileHasSignature (file, hrtfFileHeader));
    EXPECT_FALSE (fileHasSignature (file, sessionFileHeader));

    // The signature stands outside the encrypted part and has to go first; decryptData then puts
    // the plain text in the same block.
    stored.removeSection (0, 8);
    ASSERT_TRUE (decryptData (getHrtfKey(), stored));
    EXPECT_EQ (stored, bytesOf ("SOFA payload"));

    EXPECT_EQ (test::permissionBits (file.getFullPathName().toStdString()), 0600);
}

TEST_F (HrtfFileStoreTest, EmptyBlockIsNeverStored)
{
    const auto file = *getHrtfFilePath ("hrtf-1");
    EXPECT_FALSE (storeHrtfFile (file, {}));
    EXPECT_FALSE (file.exists());
}

TEST_F (HrtfFileStoreTest, TempCopyHoldsPlainContentAndIsOwnerOnly)
{
    const test::ScopedUmask noMask (0);
    const auto file = *getHrtfFilePath ("hrtf-1");
    ASSERT_TRUE (storeHrtfFile (file, bytesOf ("SOFA payload")));

    // Started after the store, so that only the making of the copy is watched.
    test::MetadataChangeWatch watch (data.folder().getFullPathName().toStdString());
    const auto copy = makeHrtfTempCopy (file);
    ASSERT_TRUE (copy.written);
    EXPECT_FALSE (watch.sawChange());
    // Ids beginning with this prefix are refused, so a temporary copy cannot take the name of a
    // stored HRTF.
    EXPECT_TRUE (copy.path.getFileName().startsWith ("temp_"));
    EXPECT_EQ (copy.path.getParentDirectory(), file.getParentDirectory());
    EXPECT_EQ (readFile (copy.path), bytesOf ("SOFA payload"));

    EXPECT_EQ (test::permissionBits (copy.path.getFullPathName().toStdString()), 0600);
}

TEST_F (HrtfFileStoreTest, FileReadableOnlyWithFallbackKeyIsStoredAgainUnderMainKey)
{
    // With equal identities the test could not tell the fallback key from the main one.
    if (getDeviceId() == getTpmDeviceId())
        GTEST_SKIP() << "both identities are the same on this machine";

    auto sealed = bytesOf ("older identity");
    ASSERT_TRUE (encryptData (getFallbackHrtfKey(), sealed));
    const auto file = *getHrtfFilePath ("hrtf-old");
    // The sealed block has grown from 14 to 42 bytes by its nonce and tag, so the file gets 50
    // with the signature. The joined block is a temporary that lives until this call ends, long
    // enough for the write.
    file.replaceWithData (withSignature (hrtfFileHeader, sealed).getData(), sealed.getSize() + 8);

    const auto copy = makeHrtfTempCopy (file);
    ASSERT_TRUE (copy.written);
    EXPECT_EQ (readFile (copy.path), bytesOf ("older identity"));

    // Making the copy also rewrote the stored file: its body must now open with the main key.
    auto rewritten = readFile (file);
    rewritten.removeSection (0, 8);
    ASSERT_TRUE (decryptData (getHrtfKey(), rewritten));
    EXPECT_EQ (rewritten, bytesOf ("older identity"));
}

TEST_F (HrtfFileStoreTest, UndecryptableBodyIsHandedOverAsRead)
{
    const auto file = *getHrtfFilePath ("hrtf-plain");
    // More than the 28 bytes that nonce and tag take, so the body is long enough to be tried as a
    // sealed block and fails on its content, not its length.
    const auto body = bytesOf ("plain bytes that no key opens, longer than 28 bytes");
    const auto content = withSignature (hrtfFileHeader, body);
    file.replaceWithData (content.getData(), content.getSize());

    const auto copy = makeHrtfTempCopy (file);
    ASSERT_TRUE (copy.written);
    EXPECT_EQ (readFile (copy.path), body);
}

TEST_F (HrtfFileStoreTest, MissingOrEmptyFilesGiveNoCopy)
{
    const auto missing = *getHrtfFilePath ("missing");
    EXPECT_FALSE (makeHrtfTempCopy (missing).written);

    const auto onlySignature = *getHrtfFilePath ("signature-only");
    onlySignature.replaceWithData (hrtfFileHeader.data(), hrtfFileHeader.size());
    // A matching signature says nothing about a body, so this check passes where the copy is
    // refused.
    EXPECT_TRUE (fileHasSignature (onlySignature, hrtfFileHeader));
    EXPECT_FALSE (makeHrtfTempCopy (onlySignature).written);

    EXPECT_EQ (data.folder().getNumberOfChildFiles (juce::File::findFiles, "temp_*"), 0);
}

// Whoever can write the data folder may put something at an HRTF file's name that no store leaves there. The copy
// (made in the game's audio plugin) neither waits on it, nor follows it, nor reads it whole: it makes no copy, as
// for a missing file. Only a plain file is looked at for its signature, so that a synchronisation pulls a fresh file
// in place of anything else.
TEST_F (HrtfFileStoreTest, WhatStandsInPlaceOfTheFileGivesNoCopy)
{
    const auto file = *getHrtfFilePath ("hrtf-1");
    const auto place = std::filesystem::path (file.getFullPathName().toStdString());
    // A valid stored file for the planted things to use: if one leads here, the refusal must come
    // from what stands in the place, not from unreadable content.
    const auto goodFile = *getHrtfFilePath ("hrtf-elsewhere");
    ASSERT_TRUE (storeHrtfFile (goodFile, bytesOf ("SOFA payload")));

    for (const auto& thing : test::thingsPlantedInPlaceOf (maximumHrtfFileBytes))
    {
        SCOPED_TRACE (thing.name);
        // Clears what the previous round planted, even a folder with content; an empty place is no
        // error.
        std::filesystem::remove_all (place);

        if (! thing.plant (place, goodFile.getFullPathName().toStdString()))
        {
            // A thing that cannot be planted is skipped for ordinary users; root must be able to
            // plant them all.
            EXPECT_NE (::geteuid(), 0u) << "only a user who cannot make devices skips this case";
            continue;
        }

        // Tells a call that returned from one that was still waiting at the deadline, which the
        // result alone would not show.
        bool ended = false;
        // The signature may be found only in a plain file, while the copy below is refused for
        // every planted thing, plain or not.
        EXPECT_EQ (test::callWithDeadline (place, [&file] { return fileHasSignature (file, hrtfFileHeader); }, ended),
                   thing.plainFile);
        EXPECT_TRUE (ended) << "the signature check waits";

        EXPECT_FALSE (test::callWithDeadline (place, [&file] { return makeHrtfTempCopy (file).written; }, ended));
        EXPECT_TRUE (ended) << "the copy waits";
    }

    EXPECT_EQ (data.folder().getNumberOfChildFiles (juce::File::findFiles, "temp_*"), 0);
}

// A maximal file (64 MiB sealed, read, opened twice and copied) costs too much for a test: the reading at exactly
// a bound is shown through the session file, and here the HRTF bound is held against what a store really adds
// around a block (signature, nonce and tag).
TEST_F (HrtfFileStoreTest, TheFileBoundIsTheLargestHrtfAndWhatAStoreAddsAroundIt)
{
    const auto block = bytesOf ("SOFA payload");
    const auto file = *getHrtfFilePath ("hrtf-1");
    ASSERT_TRUE (storeHrtfFile (file, block));

    // The stored file has 48 bytes for a block of 12, so the two limits must lie 36 apart: 8 for
    // the signature, 12 for the nonce and 16 for the tag.
    EXPECT_EQ ((std::int64_t) maximumHrtfFileBytes - maximumHrtfBytes, file.getSize() - (std::int64_t) block.getSize());
}

TEST_F (HrtfFileStoreTest, ReplacingKeepsOneCompleteFile)
{
    const auto file = *getHrtfFilePath ("hrtf-1");
    ASSERT_TRUE (storeHrtfFile (file, bytesOf ("first")));
    ASSERT_TRUE (storeHrtfFile (file, bytesOf ("second version")));

    const auto copy = makeHrtfTempCopy (file);
    ASSERT_TRUE (copy.written);
    EXPECT_EQ (readFile (copy.path), bytesOf ("second version"));
    // No hidden file, such as a half-written replacement, may remain beside the finished one.
    EXPECT_EQ (data.folder().getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);
}
} // namespace
} // namespace tessary::library
