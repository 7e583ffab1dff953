/*
 * Checks saving and loading of the sealed user-data file with real files: round trips, the backup,
 * damaged content, failed writes, killed processes and foreign objects at the file's path. Cases
 * build a finished state with makeGrownState, save it and load it back; its generation number
 * tells which save a file holds, and -1 means that the load gave nothing. Where the stored form
 * itself matters, storeSealed and readStoredTree go round the JSON conversion that save and load
 * apply. A load that fails gives an invalid tree, which restoreStartupKeys turns into the
 * defaults.
 */
#include "UserDataFileSupport.h"

#include "FileModeWatch.h"
#include "FileSizeLimit.h"
#include "PlantedFiles.h"
#include "SmallFilesystem.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tessary;
using test::UserDataFileTest;
using SaveResult = UserDataFile::SaveResult;
using SaveStep = UserDataFile::SaveStep;
namespace K = AppStateKeys;

namespace
{
/** Lists of objects compare by identity; their JSON texts compare by content. */
juce::String jsonOf (const juce::var& value)
{
    // The second argument puts the text on one line, so both sides of a comparison are laid out
    // alike.
    return juce::JSON::toString (value, true);
}

// The objects are reference-counted: wrapping each pointer in a var takes ownership, so nothing is
// deleted by hand. The content is chosen to strain a trip through text, with a non-ASCII name and
// a gain of 0.125, which binary floating point holds exactly.
juce::var makeProfiles()
{
    auto* first = new juce::DynamicObject();
    first->setProperty ("hrtf_id", "a1b2");
    first->setProperty ("name", juce::String::fromUTF8 ("Linkes Ohr é"));
    first->setProperty ("gain", 0.125);
    auto* second = new juce::DynamicObject();
    second->setProperty ("hrtf_id", "c3d4");
    second->setProperty ("index", 2);
    return juce::Array<juce::var> { juce::var (first), juce::var (second) };
}
} // namespace

TEST (UserDataFileName, BackupNameKeepsTheExtensionAfterTheSuffix)
{
    const juce::File folder ("/tmp/x");
    EXPECT_EQ (UserDataFile::getBackupFile (folder.getChildFile ("tessary.dat"), "_bak").getFileName(), "tessary_bak.dat");
    // Without an extension the suffix simply ends the name.
    EXPECT_EQ (UserDataFile::getBackupFile (folder.getChildFile ("plain"), "_bak").getFileName(), "plain_bak");
    EXPECT_EQ (UserDataFile::getDefaultFile().getFileName(), "tessary.dat");
}

TEST_F (UserDataFileTest, MissingFileLoadsAsNothing)
{
    // A new fixture has neither the file nor its folder; the result is an invalid tree and not one
    // filled with defaults.
    EXPECT_FALSE (userData.load().isValid());
}

TEST_F (UserDataFileTest, RoundTripKeepsSavedKeysAndDropsTransientOnes)
{
    auto state = makeGrownState (7);
    state.setProperty (K::ViewState, ViewId::manageProfiles, nullptr);
    state.setProperty (K::OnboardSessionID, "session-1", nullptr);
    state.setProperty (K::ProfileArray, makeProfiles(), nullptr);
    state.setProperty (K::TEMP_SupportID, "ABCD1234", nullptr);
    state.setProperty (K::TEMP_QRViewVisible, true, nullptr);
    state.setProperty (K::UILanguage, 4, nullptr);

    ASSERT_EQ (userData.save (state), SaveResult::written);
    EXPECT_TRUE (file.getParentDirectory().isDirectory()) << "the missing data folder is created";

    const auto loaded = userData.load();
    ASSERT_TRUE (loaded.isValid());
    EXPECT_EQ (loaded.getType().toString(), "root");
    EXPECT_EQ (loaded.getNumChildren(), 0);

    // Walks the state that was saved and not the loaded tree, so that a key lost on the way is
    // noticed. TEMP_TreeIsGrown, set by makeGrownState, is among the keys that must be gone.
    for (int i = 0; i < state.getNumProperties(); ++i)
    {
        const auto name = state.getPropertyName (i);
        if (isTransientKey (name))
            EXPECT_FALSE (loaded.hasProperty (name)) << name.toString();
        else
            EXPECT_EQ (jsonOf (loaded[name]), jsonOf (state[name])) << name.toString();
    }
    // JSON text does not tell an int from a 64-bit integer, so the types are checked apart from
    // the comparison above.
    EXPECT_TRUE (loaded[K::UILanguage].isInt());
    EXPECT_TRUE (loaded[K::Visible].isBool());
    EXPECT_TRUE (loaded[K::ProfileArray].isArray());
    EXPECT_EQ (loaded[K::ProfileArray][0]["name"].toString(), juce::String::fromUTF8 ("Linkes Ohr é"));
    EXPECT_DOUBLE_EQ (static_cast<double> (loaded[K::ProfileArray][0]["gain"]), 0.125);
    // The start-up default of this key is a plain number, and it too must survive storage as JSON
    // text.
    EXPECT_EQ (loaded[K::InAppMessagesDismissed], juce::var (-1));
    // One save ran, and the load added no call of the ensurer.
    EXPECT_EQ (ensured, 1);
}

TEST_F (UserDataFileTest, ListsAreStoredAsJsonTextsAfterTheOtherKeys)
{
    auto state = makeGrownState (1);
    state.setProperty (K::ProfileArray, makeProfiles(), nullptr);
    ASSERT_EQ (userData.save (state), SaveResult::written);

    const auto stored = readStoredTree (file);
    ASSERT_TRUE (stored.isValid());
    // The lists are stored under names of their own, JSON_ProfileArray for ProfileArray and
    // JSON_messageIDarray for InAppMessagesDismissed, so the original keys must be absent.
    EXPECT_FALSE (stored.hasProperty (K::ProfileArray));
    EXPECT_FALSE (stored.hasProperty (K::InAppMessagesDismissed));
    for (int i = 0; i < stored.getNumProperties(); ++i)
        EXPECT_FALSE (isTransientKey (stored.getPropertyName (i)));

    const int count = stored.getNumProperties();
    // Guards the index count - 2 below, which would otherwise go negative for a nearly empty tree.
    ASSERT_GE (count, 2);
    EXPECT_EQ (stored.getPropertyName (count - 2).toString(), "JSON_ProfileArray");
    EXPECT_EQ (stored.getPropertyName (count - 1).toString(), "JSON_messageIDarray");
    EXPECT_EQ (stored["JSON_messageIDarray"].toString(), "-1");

    const auto profilesText = stored["JSON_ProfileArray"].toString();
    EXPECT_TRUE (profilesText.containsChar ('\n')) << "written in the multi-line form";
    EXPECT_EQ (jsonOf (juce::JSON::fromString (profilesText)), jsonOf (state[K::ProfileArray]));
}

TEST_F (UserDataFileTest, DismissedMessageIdsRoundTripAsAnArray)
{
    auto state = makeGrownState (1);
    state.setProperty (K::InAppMessagesDismissed, juce::Array<juce::var> { "m-1", "m-2" }, nullptr);
    ASSERT_EQ (userData.save (state), SaveResult::written);

    const auto loaded = userData.load();
    ASSERT_TRUE (loaded[K::InAppMessagesDismissed].isArray());
    // Arrays of plain texts compare element by element, so no detour through jsonOf is needed here
    // as it is for lists of objects.
    EXPECT_EQ (loaded[K::InAppMessagesDismissed], state[K::InAppMessagesDismissed]);
}

TEST_F (UserDataFileTest, NothingIsWrittenBeforeStartUpEndsOrWhenSavingIsOff)
{
    auto growing = makeGrownState (1);
    // Start-up sets this mark when the tree is complete. Saving a tree without it would replace
    // the user's file with a half-built state.
    growing.removeProperty (K::TEMP_TreeIsGrown, nullptr);
    EXPECT_EQ (userData.save (growing), SaveResult::notWritten);

    auto switchedOff = makeGrownState (1);
    switchedOff.setProperty (K::TEMP_DontSaveOnExit, true, nullptr);
    EXPECT_EQ (userData.save (switchedOff), SaveResult::notWritten);

    EXPECT_FALSE (file.exists());
    // Both saves above were refused, and each still ran the ensurer.
    EXPECT_EQ (ensured, 2) << "the session file is made sure of on every save";
}

TEST_F (UserDataFileTest, BackupHoldsThePreviousSave)
{
    ASSERT_EQ (userData.save (makeGrownState (1)), SaveResult::written);
    // The first save finds no earlier file, so there is nothing to back up.
    EXPECT_FALSE (backup.exists());
    const auto first = bytesOf (file);

    ASSERT_EQ (userData.save (makeGrownState (2)), SaveResult::written);
    // The backup is a byte-for-byte copy of the earlier file, not a newly sealed one.
    EXPECT_EQ (bytesOf (backup), first);
    EXPECT_EQ (generationOf (userData.load()), 2);
    EXPECT_EQ (generationOf (readStoredTree (backup)), 1);
    // Just the file and its backup may remain. Hidden names are counted apart, because a temporary
    // file could carry a leading dot.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 2)
        << "a temporary file is left";
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0)
        << "a hidden temporary file is left";
}

TEST_F (UserDataFileTest, TamperedFileLoadsAsNothingAndSurvivesUntilTheNextSave)
{
    ASSERT_EQ (userData.save (makeGrownState (1)), SaveResult::written);
    const auto original = bytesOf (file);
    const size_t size = original.getSize();

    // Flips one bit near the start, in the middle and near the end of the file, each time in a new
    // copy of the original, so that one round tests one changed byte.
    for (const size_t position : { size_t { 0 }, size_t { 11 }, size_t { 12 }, size / 2, size - 17, size - 1 })
    {
        SCOPED_TRACE (position);
        auto tampered = original;
        tampered[position] = static_cast<char> (tampered[position] ^ 0x01);
        ASSERT_TRUE (file.replaceWithData (tampered.getData(), tampered.getSize()));

        EXPECT_FALSE (userData.load().isValid());
        EXPECT_EQ (bytesOf (file), tampered) << "loading must not touch an unreadable file";
    }

    // The file still holds the last damaged copy. The next save must move these very bytes into
    // the backup, though they could not be read.
    const auto unreadable = bytesOf (file);
    ASSERT_EQ (userData.save (makeGrownState (2)), SaveResult::written);
    EXPECT_EQ (bytesOf (backup), unreadable);
    EXPECT_EQ (generationOf (userData.load()), 2);
}

TEST_F (UserDataFileTest, FileOfAnotherMachineLoadsAsNothingAndIsKept)
{
    // Works on the same path with a key made from another identity and without an ensurer.
    UserDataFile foreign (file, {}, [] { return makeUserDataKey (juce::String ("JOTHERMACHINE")); });
    ASSERT_EQ (foreign.save (makeGrownState (5)), SaveResult::written);
    const auto written = bytesOf (file);

    const auto loaded = userData.load();
    EXPECT_FALSE (loaded.isValid());
    // The load must neither delete nor rewrite a file it has no key for, since the machine that
    // wrote it may still need it.
    EXPECT_EQ (bytesOf (file), written);
    EXPECT_EQ (generationOf (foreign.load()), 5) << "the owner still reads it";

    auto state = createAppState();
    restoreStartupKeys (state, loaded);
    EXPECT_EQ (static_cast<int> (state[K::CURR_HPEQ_ID]), 0) << "start-up falls back to the defaults";
}

TEST_F (UserDataFileTest, GarbageAndShortFilesLoadAsNothing)
{
    ASSERT_TRUE (file.create());
    // Contents of 0, 1 and 140 bytes (7 letters times 20), so that a file with no room for any
    // header is covered as well as a longer one.
    for (const auto& content : { juce::String(), juce::String ("x"), juce::String::repeatedString ("garbage", 20) })
    {
        ASSERT_TRUE (file.replaceWithText (content));
        EXPECT_FALSE (userData.load().isValid());
    }
}

TEST_F (UserDataFileTest, JsonThatDoesNotParseLoadsAsNothingUnderItsKey)
{
    juce::ValueTree stored (appStateType);
    stored.setProperty (K::CURR_HPEQ_ID, 3, nullptr);
    stored.setProperty ("JSON_ProfileArray", "[ { broken", nullptr);
    ASSERT_NO_FATAL_FAILURE (storeSealed (stored));

    const auto loaded = userData.load();
    ASSERT_TRUE (loaded.isValid());
    EXPECT_EQ (generationOf (loaded), 3);
    // The key is present but void, so a damaged list costs only itself: the generation stored
    // beside it is still read. That differs from a JSON name that holds no text, where the whole
    // file is refused.
    EXPECT_TRUE (loaded.hasProperty (K::ProfileArray));
    EXPECT_TRUE (loaded[K::ProfileArray].isVoid());
    EXPECT_FALSE (loaded.hasProperty ("JSON_ProfileArray"));
}

TEST_F (UserDataFileTest, TextsStoredWithEncodedSurrogatesLoadRepaired)
{
    // As earlier runs stored names from the service: each half of an escaped pair its own encoded surrogate.
    const auto storedGrin = juce::String::fromUTF8 ("Grin \xED\xA0\xBD\xED\xB8\x80");
    const auto storedLone = juce::String::fromUTF8 ("\xED\xA0\x80 lone");
    // U+1F600 is the pair D83D DE00 and takes four bytes in UTF-8, F0 9F 98 80. The stored form
    // encodes each half by itself, ED A0 BD and ED B8 80, and must be joined. The lone half D800
    // has no partner and becomes the replacement character U+FFFD, EF BF BD.
    const std::string grin = "Grin \xF0\x9F\x98\x80", lone = "\xEF\xBF\xBD lone";

    juce::ValueTree stored (appStateType);
    stored.setProperty (K::CURR_HPEQ_ID, 3, nullptr);
    // The broken texts sit at different depths: in a property, in an array within an array, in
    // JSON text and in a child tree. A repair that looked only at top-level properties would miss
    // the others.
    stored.setProperty ("a text", storedGrin, nullptr);
    // Empty binaries beside them: the repair must not have the framework compare one (memcmp of a null pointer).
    stored.setProperty ("a list", juce::Array<juce::var> { 1, juce::Array<juce::var> { storedLone }, juce::MemoryBlock() },
                        nullptr);
    stored.setProperty ("a binary", juce::MemoryBlock(), nullptr);
    // The raw string keeps the backslashes, so the surrogates arrive as JSON escapes and come into
    // being only when the text is parsed, after the bytes have been read.
    stored.setProperty ("JSON_ProfileArray", R"([{"hrtf_id": "a1", "name": "Grin \ud83d\ude00"}, {"name": "\ud800 lone"}])",
                        nullptr);
    stored.appendChild (juce::ValueTree ("child").setProperty ("name", storedLone, nullptr), nullptr);
    ASSERT_NO_FATAL_FAILURE (storeSealed (stored));

    const auto loaded = userData.load();
    ASSERT_TRUE (loaded.isValid());
    EXPECT_EQ (generationOf (loaded), 3);
    EXPECT_EQ (loaded["a text"].toString().toStdString(), grin);
    EXPECT_EQ (loaded["a list"][1][0].toString().toStdString(), lone);
    EXPECT_TRUE (loaded["a list"][2].isBinaryData());
    EXPECT_TRUE (loaded["a binary"].isBinaryData() && loaded["a binary"].getBinaryData()->isEmpty());
    EXPECT_EQ (loaded[K::ProfileArray][0]["name"].toString().toStdString(), grin);
    EXPECT_EQ (loaded[K::ProfileArray][1]["name"].toString().toStdString(), lone);
    EXPECT_EQ (loaded.getChild (0)["name"].toString().toStdString(), lone);
}

TEST_F (UserDataFileTest, FailedWriteKeepsTheOldFileAndReportsFailure)
{
    ASSERT_EQ (userData.save (makeGrownState (1)), SaveResult::written);
    const auto old = bytesOf (file);

    {
        // A file-size limit below the content makes the write fail for real.
        const test::FileSizeLimit limit (16);
        EXPECT_EQ (userData.save (makeGrownState (2)), SaveResult::failed);
    }

    // The expected wording comes from the error code and is not spelled out, so it follows the
    // standard library's own text. The path must be named as well.
    const auto told = takeProblems();
    EXPECT_TRUE (told.contains (file.getFullPathName()) && told.contains (std::make_error_code (std::errc::file_too_large).message()))
        << "the failed save is not said: " << told;
    // The new content may reach the real name only once it is completely written, so a write that
    // stops halfway leaves generation 1 untouched.
    EXPECT_EQ (bytesOf (file), old);
    EXPECT_EQ (generationOf (userData.load()), 1);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0)
        << "a temporary file is left";
}

// A full disk is said as the system says it; the file stays as the last save left it, and the next save, with room
// again, writes. The disk is a small filesystem of the test's own.
TEST_F (UserDataFileTest, AFullDiskIsSaidAndTheLastSaveStays)
{
    const test::SmallFilesystem disk (128);

    if (! disk.isMounted())
    {
        // Mounting needs rights that an ordinary user lacks. Under root a failed mount counts as
        // an error, so the case cannot be skipped unnoticed there.
        EXPECT_NE (::geteuid(), 0u) << "only a user who cannot mount skips this case";
        return;
    }

    UserDataFile onDisk (juce::File (disk.path().string()).getChildFile ("data/tessary.dat"), {}, [] { return makeUserDataKey (identity); });
    juce::StringArray told;
    onDisk.setProblemReport ([&told] (const juce::String& problem) { told.add (problem); });
    ASSERT_EQ (onDisk.save (makeGrownState (1)), SaveResult::written);

    // Filled only after the first save, so that generation 1 is on the disk and can be lost if the
    // failing save goes about it wrongly.
    disk.fill();
    EXPECT_EQ (onDisk.save (makeGrownState (2)), SaveResult::failed);
    EXPECT_TRUE (told.joinIntoString ("\n").contains (std::make_error_code (std::errc::no_space_on_device).message()))
        << told.joinIntoString ("\n");
    EXPECT_EQ (generationOf (onDisk.load()), 1);

    disk.makeRoom();
    EXPECT_EQ (onDisk.save (makeGrownState (3)), SaveResult::written);
    EXPECT_EQ (generationOf (onDisk.load()), 3);
}

// The file and its backup hold the user's state: they are readable by the user alone, born so.
TEST_F (UserDataFileTest, TheFileAndItsBackupAreOwnerOnly)
{
    // With an empty umask the system takes no bits away from a requested mode. The 0600 found
    // below must therefore come from the save itself and not from the user's settings.
    const test::ScopedUmask noMask (0);
    ASSERT_EQ (userData.save (makeGrownState (1)), SaveResult::written);
    // The second save is the one that creates the backup.
    ASSERT_EQ (userData.save (makeGrownState (2)), SaveResult::written);

    EXPECT_EQ (test::permissionBits (file.getFullPathName().toStdString()), 0600);
    EXPECT_EQ (test::permissionBits (backup.getFullPathName().toStdString()), 0600);
}

// Ends a child process at each step of a save and looks at the file from the parent. Until the new
// file is put in place, the load must give generation 1; from then on it must give generation 2.
// No step may leave a file that loads as nothing.
TEST_F (UserDataFileTest, CrashAtAnyStepOfASaveLeavesTheOldOrTheNewFile)
{
    // The fast style forks the running test, so the child works on this fixture's folder. The
    // other style starts the test program anew, which would give the child a folder of its own,
    // and the parent would then check a file that no crash had touched.
    GTEST_FLAG_SET (death_test_style, "fast");

    struct Case
    {
        SaveStep step;
        int expectedGeneration;
    };
    const Case cases[] {
        { SaveStep::backupWritten, 1 },
        { SaveStep::temporaryHalfWritten, 1 },
        { SaveStep::temporaryWritten, 1 },
        { SaveStep::replaced, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (static_cast<int> (c.step));
        // Clears what the crash of the previous case left behind, so that each step starts from a
        // single save of generation 1.
        ASSERT_TRUE (file.getParentDirectory().deleteRecursively());
        ASSERT_EQ (userData.save (makeGrownState (1)), SaveResult::written);

        // The hook is set in the child alone, so the parent's later saves run without it. _Exit
        // skips destructors and clean-up, much as a crash does. Code 42 shows that the step was
        // reached; 0 would mean that the save ran to its end without passing it.
        EXPECT_EXIT (
            {
                userData.setFaultHook ([step = c.step] (SaveStep reached) {
                    if (reached == step)
                        std::_Exit (42);
                });
                userData.save (makeGrownState (2));
                std::_Exit (0);
            },
            ::testing::ExitedWithCode (42), "");

        EXPECT_EQ (generationOf (userData.load()), c.expectedGeneration);

        ASSERT_EQ (userData.save (makeGrownState (3)), SaveResult::written) << "leftovers do not block the next save";
        EXPECT_EQ (generationOf (userData.load()), 3);
    }
}

TEST_F (UserDataFileTest, AnUnreadableFileIsSavedOverOnlyByASuccessfulSave)
{
    ASSERT_TRUE (file.create());
    ASSERT_TRUE (file.replaceWithText ("not a user-data file"));
    const auto unreadable = bytesOf (file);
    ASSERT_FALSE (userData.load().isValid());

    {
        const test::FileSizeLimit limit (16);
        EXPECT_EQ (userData.save (makeGrownState (3)), SaveResult::failed);
    }
    // The bytes are kept even though they cannot be read: as long as no complete new file exists,
    // they are all the user has.
    EXPECT_EQ (bytesOf (file), unreadable);
}

TEST_F (UserDataFileTest, SealedPlaintextDeclaringHugeCountsLoadsAsDefaults)
{
    // 31 bytes: a root declaring 2^31 - 1 properties, the first an array of 2^31 - 1 elements, the second a
    // binary of 2 GB. Any local process can seal such a file, since the key comes from the machine's identity.
    const std::uint8_t plaintext[] { 'r', 'o', 'o', 't', 0, 4, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0, 4, 0xF0, 0xFF, 0xFF,
                                     0x7F, 7, 4, 0xFF, 0xFF, 0xFF, 0x7F, 'b', 0, 4, 0xFF, 0xFF, 0xFF, 0x7F, 8 };
    static_assert (sizeof (plaintext) == 31);
    ASSERT_NO_FATAL_FAILURE (storeSealed (juce::MemoryBlock (plaintext, sizeof (plaintext))));
    const auto sealed = bytesOf (file);

    // A reader that reserved room for the declared counts would ask for gigabytes here, although
    // only 31 bytes follow. The tree has to be refused on the mismatch.
    EXPECT_FALSE (userData.load().isValid());

    // The next save replaces it, keeping the unusable file as the backup.
    ASSERT_EQ (userData.save (makeGrownState (4)), SaveResult::written);
    EXPECT_EQ (generationOf (userData.load()), 4);
    EXPECT_EQ (bytesOf (backup), sealed);
}

TEST_F (UserDataFileTest, FileLargerThanAnyStateLoadsAsNothingUnread)
{
    ASSERT_TRUE (file.create());
    {
        // One byte written at offset maxFileBytes makes the file exactly one byte too long, and
        // the gap before it need not be filled by hand. The block closes the stream, so its buffer
        // is on disk before the size is read.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (out.setPosition (UserDataFile::maxFileBytes));
        ASSERT_TRUE (out.writeByte (1));
    }
    ASSERT_EQ (file.getSize(), UserDataFile::maxFileBytes + 1);
    EXPECT_FALSE (userData.load().isValid());
}

// Only texts are ever stored under the JSON names: anything else there (a number, NaN and infinity among them) is a
// file that no save wrote, and it loads as nothing, as a damaged file does.
TEST_F (UserDataFileTest, AJsonNameHoldingAnythingButATextLoadsAsNothing)
{
    // The last two values carry the characters [] inside an array and as raw bytes. They would
    // make valid JSON if converted, so they show that the type decides and not the content.
    const juce::var values[] = {
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 3.5, 7, true, juce::var(),
        juce::Array<juce::var> { "[]" }, juce::MemoryBlock ("[]", 2),
    };

    for (const auto* name : { "JSON_ProfileArray", "JSON_messageIDarray" })
        for (const auto& value : values)
        {
            SCOPED_TRACE (testing::Message() << name << " holding " << juce::JSON::toString (value, true));
            ASSERT_NO_FATAL_FAILURE (storeSealed (juce::ValueTree ("root").setProperty (name, value, nullptr)));
            EXPECT_FALSE (userData.load().isValid());
        }

    // The counterpart to the loop: the same tree with a text is accepted, which shows that the
    // refusals above come from the value's type.
    ASSERT_NO_FATAL_FAILURE (storeSealed (juce::ValueTree ("root").setProperty ("JSON_ProfileArray", "[]", nullptr)));
    EXPECT_TRUE (userData.load()[K::ProfileArray].isArray()) << "a text there is read";
}

// Whoever can write the data folder may put something in place of the file that is no file a save leaves: a link,
// a named pipe, a socket, a device, or a file larger than any state. The load neither follows it, nor waits on it,
// nor reads it without end, finds nothing to restore and says why; the next save puts the file in its place without
// a backup (reading no more of it than a load would), leaving what a link led to as it was. A named pipe would hold
// an open that waits for a writer: the load and the save run on a thread of their own, and where one still waits the
// pipe's other end is opened, so that the test ends.
TEST_F (UserDataFileTest, WhatStandsInPlaceOfTheFileIsNeitherFollowedNorWaitedOnAndIsReplaced)
{
    // `plant` puts the object at `place` and returns false where the user may not create it;
    // `savedFile` is a real save moved aside. `said` is the phrase that follows the path in the
    // reported problem.
    struct Case
    {
        const char* name;
        std::function<bool (const std::filesystem::path& place, const std::filesystem::path& savedFile)> plant;
        const char* said;
    };
    const Case cases[] = {
        { "named pipe", [] (const auto& place, const auto&) { return ::mkfifo (place.c_str(), 0600) == 0; }, "is not a plain file" },
        { "link to /dev/zero", [] (const auto& place, const auto&)
          {
              std::filesystem::create_symlink ("/dev/zero", place);
              return true;
          }, "is a symbolic link" },
        { "link to a saved file", [] (const auto& place, const auto& savedFile)
          {
              std::filesystem::create_symlink (savedFile, place);
              return true;
          }, "is a symbolic link" },
        { "socket", [] (const auto& place, const auto&) { return test::makeSocketFile (place); }, "is not a plain file" },
        { "device", [] (const auto& place, const auto&) { return test::makeDeviceFile (place); }, "is not a plain file" },
        { "1 GiB sparse file", [] (const auto& place, const auto&)
          {
              // A single byte is written and the length then raised to 2^30, so the file claims 1
              // GiB with hardly any data behind it.
              std::ofstream (place) << "x";
              std::filesystem::resize_file (place, std::uintmax_t { 1 } << 30);
              return true;
          }, "is larger than any saved state" },
    };
    const auto place = std::filesystem::path (file.getFullPathName().toStdString());
    const auto savedFile = place.parent_path() / "saved.dat";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (file.getParentDirectory().deleteRecursively());
        ASSERT_EQ (userData.save (makeGrownState (1)), SaveResult::written);
        // The moved file is valid and sealed with the right key. A load that followed the link
        // would succeed with generation 1, so following it cannot pass unnoticed.
        std::filesystem::rename (place, savedFile);

        if (! c.plant (place, savedFile))
        {
            EXPECT_NE (::geteuid(), 0u) << "only a user who cannot make devices skips this case";
            continue;
        }

        // Tells whether the task ended by itself within 20 seconds, and makes it end in either
        // case, since the future of std::async waits in its destructor. Opening the pipe for
        // writing releases a reader stuck in open, and closing it gives that reader an end of
        // file. O_NONBLOCK keeps this side from waiting in turn: with no reader the open fails,
        // and close merely rejects the -1.
        const auto unblocked = [&place] (auto& running)
        {
            const bool ended = running.wait_for (std::chrono::seconds (20)) == std::future_status::ready;
            while (running.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready)
                ::close (::open (place.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
            return ended;
        };

        // Drops what was reported before, so that the text checked below can only come from this
        // load.
        takeProblems();
        auto loaded = std::async (std::launch::async, [this] { return userData.load(); });
        EXPECT_TRUE (unblocked (loaded)) << "the load waits";
        EXPECT_FALSE (loaded.get().isValid());
        const auto told = takeProblems();
        EXPECT_TRUE (told.contains (file.getFullPathName() + " " + c.said)) << "the load does not say why: " << told;

        auto saved = std::async (std::launch::async, [this] { return userData.save (makeGrownState (2)); });
        EXPECT_TRUE (unblocked (saved)) << "the save waits";
        EXPECT_EQ (saved.get(), SaveResult::written);
        // symlink_status does not follow links, so a link still standing there would be reported
        // as a link and fail the check.
        EXPECT_EQ (std::filesystem::symlink_status (place).type(), std::filesystem::file_type::regular);
        EXPECT_EQ (generationOf (userData.load()), 2);
        // The folder was emptied for this case and its first save made no backup, so a backup
        // found here could only be a copy of the planted object.
        EXPECT_FALSE (backup.exists()) << "it was copied";
        // Generation 1 at the moved path proves that the save replaced the link itself and did not
        // write generation 2 through it.
        EXPECT_EQ (generationOf (UserDataFile (juce::File (savedFile.string()), {}, [] { return makeUserDataKey (identity); }).load()), 1)
            << "what a link led to is left as it was";
    }
}

// A link put at a name where a save may write its new content for the moment, one to a file of the user's outside
// the data folder, symbolic or hard: the names a save of a fixed temporary name would use. No save writes through it
// or changes its mode, and every save stays whole and loadable, also where the process is killed right after one
// and before the next.
TEST_F (UserDataFileTest, ALinkAtATemporaryNameIsNeverWrittenThroughAcrossAKill)
{
    // Forks, so that the child saves into the folder the parent has prepared and checks
    // afterwards.
    GTEST_FLAG_SET (death_test_style, "fast");

    struct Case
    {
        const char* name;
        const char* temporaryName;
        bool hard;
    };
    const Case cases[] = {
        { "symbolic link at the file's", "tessary.dat.partial", false },
        { "hard link at the file's", "tessary.dat.partial", true },
        { "symbolic link at the backup's", "tessary_bak.dat.partial", false },
        { "hard link at the backup's", "tessary_bak.dat.partial", true },
    };
    // Lies beside the data folder and not in it, so emptying that folder between cases removes the
    // links but not this file.
    const auto usersFile = folder.path() / "script.sh";
    const std::string usersText = "#!/bin/sh\necho the user's own\n";
    const test::ScopedUmask noMask (0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (file.getParentDirectory().deleteRecursively());
        ASSERT_EQ (userData.save (makeGrownState (1)), SaveResult::written);
        std::ofstream (usersFile) << usersText;
        // Differs from the 0600 that saved files get, so a mode set through the link would show.
        std::filesystem::permissions (usersFile, std::filesystem::perms (0755));

        const auto link = std::filesystem::path (file.getSiblingFile (c.temporaryName).getFullPathName().toStdString());
        if (c.hard)
            std::filesystem::create_hard_link (usersFile, link);
        else
            std::filesystem::create_symlink (usersFile, link);

        // SIGKILL cannot be caught, so nothing is tidied up after the save returns. If the save
        // does not report success the child exits with 1 instead, which fails the expectation.
        EXPECT_EXIT (
            {
                if (userData.save (makeGrownState (2)) == SaveResult::written)
                    std::raise (SIGKILL);
                std::_Exit (1);
            },
            ::testing::KilledBySignal (SIGKILL), "");

        // Had the save renamed the planted symbolic link into place, the file itself would now be
        // that link.
        EXPECT_EQ (std::filesystem::symlink_status (file.getFullPathName().toStdString()).type(), std::filesystem::file_type::regular);
        EXPECT_EQ (generationOf (userData.load()), 2) << "the save before the kill is lost";
        ASSERT_EQ (userData.save (makeGrownState (3)), SaveResult::written);
        EXPECT_EQ (generationOf (userData.load()), 3);
        // The backup must hold what the killed process saved, which shows that its file was
        // complete and not merely present.
        EXPECT_EQ (generationOf (readStoredTree (backup)), 2);

        // A hard link is a second name for the same data, so a write through the planted name
        // would be visible under this one too.
        std::ifstream read (usersFile);
        EXPECT_EQ (std::string (std::istreambuf_iterator<char> (read), {}), usersText) << "the user's file was written";
        EXPECT_EQ (test::permissionBits (usersFile), 0755) << "the user's file had its mode changed";
    }
}
