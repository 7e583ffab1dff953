#include "state/UserDataFile.h"

#include "core/AppInfo.h"
#include "core/JsonInput.h"
#include "core/Utf8Text.h"
#include "kavrel_uniqueid/uniqueid/EncryptedBlock.h"
#include "kavrel_uniqueid/uniqueid/EncryptionKeys.h"
#include "platform/system/FileReading.h"
#include "platform/system/FileReplacement.h"
#include "state/AppKeys.h"
#include "state/AppState.h"
#include "state/StateLock.h"
#include "state/ValueTreeDataCheck.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>

namespace tessary
{
namespace
{
const juce::Identifier jsonProfileArray { "JSON_ProfileArray" };
const juce::Identifier jsonMessageIdArray { "JSON_messageIDarray" };

/** The keys stored as JSON text, with the names they have in the file. */
const std::pair<const juce::Identifier*, const juce::Identifier*> jsonKeys[] {
    { &AppStateKeys::ProfileArray, &jsonProfileArray },
    { &AppStateKeys::InAppMessagesDismissed, &jsonMessageIdArray },
};

/** Makes every text value of `tree` and its children valid UTF-8. Files written before texts from the service
    were repaired at the door hold them as the framework stored them: with encoded surrogates. */
void repairStoredTexts (juce::ValueTree tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        // The copy shares the tree's arrays, which the repair changes in place; only a text is set again. Setting
        // an array would have the framework compare it with the stored one, and its comparison of two empty
        // binaries hands memcmp a null pointer.
        const auto name = tree.getPropertyName (i);
        auto value = tree.getProperty (name);
        repairEncodedSurrogatesIn (value);

        if (value.isString())
            tree.setProperty (name, value, nullptr);
    }

    for (auto child : tree)
        repairStoredTexts (child);
}

/** One save writes at a time in the whole process, and a snapshot older than the one last written is
    dropped, so saves that race each other never put an older state over a newer one. */
std::mutex writeLock;
std::uint64_t lastSnapshot = 0;
std::uint64_t lastWrittenSnapshot = 0;

/** The plaintext of the file for the current state, and when it was taken. Runs under the state lock:
    list values share their storage with `appState`, so they are turned into text before the lock goes. */
std::pair<juce::MemoryBlock, std::uint64_t> takeSnapshot (const juce::ValueTree& appState)
{
    const ScopedStateLock lock;

    auto copy = appState.createCopy();
    for (int i = 0; i < appState.getNumProperties(); ++i)
        if (const auto name = appState.getPropertyName (i); isTransientKey (name))
            copy.removeProperty (name, nullptr);

    for (const auto& [key, fileKey] : jsonKeys)
    {
        if (copy.hasProperty (*key))
        {
            copy.setProperty (*fileKey, juce::JSON::toString (appState.getProperty (*key), false, 15), nullptr);
            copy.removeProperty (*key, nullptr);
        }
    }

    juce::MemoryOutputStream out;
    copy.writeToStream (out);
    return { out.getMemoryBlock(), ++lastSnapshot };
}

std::filesystem::path toPath (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

/** What the file holds, when it is a plain file of at most `maxBytes` bytes: read from the file opened, so that a
    save that renames a new file into place meanwhile gives the old file or the new one whole, and without
    following a link or waiting on a named pipe that someone put in its place. */
std::optional<std::string> readPlainFile (const juce::File& file, std::int64_t maxBytes)
{
    return platform::readPlainFile (toPath (file), (std::size_t) maxBytes, platform::FileOwner::anyone);
}

/** Why what stands at `file` was not read as saved data; nothing when nothing stands there. */
std::optional<juce::String> whyNotRead (const juce::File& file, std::int64_t maxBytes)
{
    namespace fs = std::filesystem;
    std::error_code unreadable;

    switch (fs::symlink_status (toPath (file), unreadable).type())
    {
        case fs::file_type::not_found: return std::nullopt;
        case fs::file_type::symlink: return juce::String ("is a symbolic link, which is not followed");
        case fs::file_type::directory: return juce::String ("is a folder");
        case fs::file_type::regular:
            if (file.getSize() > maxBytes)
                return "is larger than any saved state (" + juce::String (maxBytes) + " bytes)";
            return juce::String ("cannot be read");
        case fs::file_type::fifo:
        case fs::file_type::socket:
        case fs::file_type::block:
        case fs::file_type::character:
        case fs::file_type::none:
        case fs::file_type::unknown: break;
    }

    return juce::String ("is not a plain file (a named pipe, a socket or a device)");
}

std::span<const std::byte> bytesOf (const void* data, std::size_t size)
{
    return { static_cast<const std::byte*> (data), size };
}
} // namespace

juce::File UserDataFile::getDefaultFile()
{
    return getProgramDataFile ("tessary.dat");
}

juce::File UserDataFile::getBackupFile (const juce::File& file, const juce::String& suffix)
{
    return file.getSiblingFile (file.getFileNameWithoutExtension() + suffix + file.getFileExtension());
}

UserDataFile::UserDataFile (juce::File fileIn, SessionFileEnsurer ensurer, KeyMaker keyMaker)
    : file (std::move (fileIn)),
      ensureSessionFile (std::move (ensurer)),
      makeKey (keyMaker ? std::move (keyMaker) : KeyMaker ([] { return makeUserDataKey(); }))
{
}

void UserDataFile::setFaultHook (FaultHook hook)
{
    faultHook = std::move (hook);
}

void UserDataFile::setProblemReport (ProblemReport report)
{
    problemReport = std::move (report);
}

juce::ValueTree UserDataFile::load() const
{
    const auto content = readPlainFile (file, maxFileBytes);

    if (! content.has_value())
    {
        if (const auto why = whyNotRead (file, maxFileBytes))
            report ("the saved user data " + file.getFullPathName() + " " + *why
                    + ": it is not read, the defaults apply, and the next save replaces it");
        return {};
    }

    juce::MemoryBlock block (content->data(), content->size());
    auto tree = decryptData (makeKey(), block) ? readPlaintext (block) : juce::ValueTree();

    if (! tree.isValid())
        report ("the saved user data " + file.getFullPathName()
                + " is not data that this machine saved: the defaults apply, and the next save keeps it as the backup");

    return tree;
}

juce::ValueTree UserDataFile::readPlaintext (const juce::MemoryBlock& plaintext)
{
    if (! canReadValueTreeData (plaintext.getData(), plaintext.getSize()))
        return {};

    auto tree = juce::ValueTree::readFromData (plaintext.getData(), plaintext.getSize());
    if (! tree.isValid())
        return {};

    // Only a text was ever stored under these: anything else is a file that no save wrote.
    for (const auto& [key, fileKey] : jsonKeys)
        if (tree.hasProperty (*fileKey) && ! tree.getProperty (*fileKey).isString())
            return {};

    repairStoredTexts (tree);

    for (const auto& [key, fileKey] : jsonKeys)
    {
        if (tree.hasProperty (*fileKey))
        {
            const auto text = tree.getProperty (*fileKey).toString();
            tree.setProperty (*key, parseOutsideJson (text.toRawUTF8(), JsonRoot::anyValue), nullptr);
            tree.removeProperty (*fileKey, nullptr);
        }
    }
    return tree;
}

UserDataFile::SaveResult UserDataFile::save (const juce::ValueTree& appState)
{
    if (ensureSessionFile)
        ensureSessionFile (appState);

    {
        const ScopedStateLock lock;
        if (static_cast<bool> (appState.getProperty (AppStateKeys::TEMP_DontSaveOnExit))
            || ! appState.hasProperty (AppStateKeys::TEMP_TreeIsGrown))
            return SaveResult::notWritten;
    }

    auto [block, snapshot] = takeSnapshot (appState);
    if (! encryptData (makeKey(), block))
    {
        report ("the user data is not saved to " + file.getFullPathName() + ": it could not be encrypted");
        return SaveResult::failed;
    }

    const std::scoped_lock lock (writeLock);
    if (snapshot < lastWrittenSnapshot)
        return SaveResult::written;

    if (const auto made = file.getParentDirectory().createDirectory(); made.failed())
    {
        report ("the user data cannot be saved: its folder " + file.getParentDirectory().getFullPathName()
                + " cannot be made (" + made.getErrorMessage() + ")");
        return SaveResult::failed;
    }

    if (! keepBackupOfPrevious() || ! writeContent (block))
        return SaveResult::failed;

    lastWrittenSnapshot = snapshot;
    reach (SaveStep::replaced);
    return SaveResult::written;
}

bool UserDataFile::keepBackupOfPrevious() const
{
    // Only what a load would read is worth keeping, and only that much is read: a larger file, a link or anything
    // else in its place costs a save nothing and is replaced as it is.
    const auto previous = readPlainFile (file, maxFileBytes);

    if (! previous.has_value())
        return true;

    const auto backup = getBackupFile (file, "_bak");
    platform::FileReplacement replacement (toPath (backup));

    if (! replacement.write (bytesOf (previous->data(), previous->size())) || ! replacement.putInPlace())
    {
        report ("the user data is not saved to " + file.getFullPathName() + ": the previous file could not be copied to "
                + backup.getFullPathName() + " (" + replacement.getError().message() + ")");
        return false;
    }

    reach (SaveStep::backupWritten);
    return true;
}

bool UserDataFile::writeContent (const juce::MemoryBlock& content) const
{
    platform::FileReplacement replacement (toPath (file));
    const auto half = content.getSize() / 2;
    const auto* bytes = static_cast<const char*> (content.getData());

    bool written = replacement.write (bytesOf (bytes, half));
    reach (SaveStep::temporaryHalfWritten);
    written = written && replacement.write (bytesOf (bytes + half, content.getSize() - half)) && replacement.finish();

    if (written)
        reach (SaveStep::temporaryWritten);

    if (! written || ! replacement.putInPlace())
    {
        report ("the user data could not be saved to " + file.getFullPathName() + " ("
                + replacement.getError().message() + "); what stands there is left as it was");
        return false;
    }

    return true;
}

void UserDataFile::reach (SaveStep step) const
{
    if (faultHook)
        faultHook (step);
}

void UserDataFile::report (const juce::String& problem) const
{
    if (problemReport)
        problemReport (problem);
}
} // namespace tessary
