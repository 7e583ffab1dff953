#include "state/UserDataFile.h"

#include "core/AppInfo.h"
#include "core/JsonInput.h"
#include "core/Utf8Text.h"
#include "kavrel_uniqueid/uniqueid/EncryptedBlock.h"
#include "kavrel_uniqueid/uniqueid/EncryptionKeys.h"
#include "platform/system/FileReading.h"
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
std::optional<juce::MemoryBlock> readWholeFile (const juce::File& file, std::int64_t maxBytes)
{
    const auto content = platform::readPlainFile (toPath (file), (std::size_t) maxBytes, platform::FileOwner::anyone);

    if (! content.has_value())
        return std::nullopt;

    return juce::MemoryBlock (content->data(), content->size());
}

/** The previous file, which a save first copies to the backup: nothing stands there; a plain file, copied; or
    what holds no data of its own (a link, a named pipe, a socket, a device), which the new file replaces as it
    is, so that no save waits on it, reads it without end or follows it. */
enum class Previous
{
    none,
    file,
    noData,
    unusable ///< a folder, or what cannot be told
};

Previous whatStandsAt (const juce::File& file)
{
    std::error_code unreadable;

    switch (std::filesystem::symlink_status (toPath (file), unreadable).type())
    {
        case std::filesystem::file_type::not_found: return Previous::none;
        case std::filesystem::file_type::regular: return Previous::file;
        case std::filesystem::file_type::symlink:
        case std::filesystem::file_type::fifo:
        case std::filesystem::file_type::socket:
        case std::filesystem::file_type::block:
        case std::filesystem::file_type::character: return Previous::noData;
        case std::filesystem::file_type::directory:
        case std::filesystem::file_type::none:
        case std::filesystem::file_type::unknown: break;
    }

    return Previous::unusable;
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

juce::ValueTree UserDataFile::load() const
{
    auto block = readWholeFile (file, maxFileBytes);

    if (! block.has_value() || ! decryptData (makeKey(), *block))
        return {};

    return readPlaintext (*block);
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
        return SaveResult::failed;

    const std::scoped_lock lock (writeLock);
    if (snapshot < lastWrittenSnapshot)
        return SaveResult::written;

    if (! file.getParentDirectory().createDirectory())
        return SaveResult::failed;

    const auto previous = whatStandsAt (file);

    if (previous == Previous::unusable)
        return SaveResult::failed;

    // Copied piece by piece: whatever its size, the previous file is kept whole, in memory that stays the same.
    if (previous == Previous::file)
    {
        const auto copyPrevious = [this] (juce::OutputStream& out)
        {
            const auto write = [&out] (std::span<const char> piece) { return out.write (piece.data(), piece.size()); };
            return platform::readPlainFileInPieces (toPath (file), platform::FileOwner::anyone, write);
        };

        if (! writeFile (getBackupFile (file, "_bak"), copyPrevious, false))
            return SaveResult::failed;
        reach (SaveStep::backupWritten);
    }

    const auto& content = block;
    const auto writeContent = [this, &content] (juce::OutputStream& out)
    {
        const auto half = content.getSize() / 2;
        const bool firstHalf = out.write (content.getData(), half);
        reach (SaveStep::temporaryHalfWritten);
        return firstHalf && out.write (static_cast<const char*> (content.getData()) + half, content.getSize() - half);
    };

    if (! writeFile (file, writeContent, true))
        return SaveResult::failed;

    lastWrittenSnapshot = snapshot;
    reach (SaveStep::replaced);
    return SaveResult::written;
}

bool UserDataFile::writeFile (const juce::File& target, const std::function<bool (juce::OutputStream&)>& fill,
                              bool reportSteps) const
{
    const auto temporary = target.getSiblingFile (target.getFileName() + ".partial");
    bool complete = false;
    {
        juce::FileOutputStream out (temporary);
        if (out.openedOk() && out.setPosition (0) && out.truncate().wasOk())
        {
            complete = fill (out);
            out.flush(); // reaches the disk before the rename makes it the file
            complete = complete && out.getStatus().wasOk();
        }
    }

    std::error_code error;
    if (complete)
    {
        if (reportSteps)
            reach (SaveStep::temporaryWritten);
        std::filesystem::rename (temporary.getFullPathName().toStdString(), target.getFullPathName().toStdString(),
                                 error);
        if (! error)
            return true;
    }

    if (temporary.existsAsFile())
        temporary.deleteFile();
    return false;
}

void UserDataFile::reach (SaveStep step) const
{
    if (faultHook)
        faultHook (step);
}
} // namespace tessary
