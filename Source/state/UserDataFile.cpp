#include "state/UserDataFile.h"

#include "core/AppInfo.h"
#include "core/JsonInput.h"
#include "core/Utf8Text.h"
#include "kavrel_uniqueid/uniqueid/EncryptedBlock.h"
#include "kavrel_uniqueid/uniqueid/EncryptionKeys.h"
#include "state/AppKeys.h"
#include "state/AppState.h"
#include "state/StateLock.h"
#include "state/ValueTreeDataCheck.h"

#include <filesystem>
#include <limits>
#include <mutex>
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

/** Reads what the opened file holds. The framework's loadFileAsData compares with the size of the path
    looked up again, which fails when a save renames a new file into place between the two. A file longer than
    `maxBytes` counts as unreadable. */
bool readWholeFile (const juce::File& file, juce::MemoryBlock& block, std::int64_t maxBytes)
{
    juce::FileInputStream in (file);
    if (! in.openedOk() || in.getTotalLength() > maxBytes)
        return false;

    block.reset();
    in.readIntoMemoryBlock (block, maxBytes + 1);
    return in.getStatus().wasOk() && (std::int64_t) block.getSize() <= maxBytes;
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
    if (! file.existsAsFile())
        return {};

    juce::MemoryBlock block;
    if (! readWholeFile (file, block, maxFileBytes) || ! decryptData (makeKey(), block))
        return {};

    return readPlaintext (block);
}

juce::ValueTree UserDataFile::readPlaintext (const juce::MemoryBlock& plaintext)
{
    if (! canReadValueTreeData (plaintext.getData(), plaintext.getSize()))
        return {};

    auto tree = juce::ValueTree::readFromData (plaintext.getData(), plaintext.getSize());
    if (! tree.isValid())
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

    if (file.exists())
    {
        juce::MemoryBlock previous;
        const auto anySize = std::numeric_limits<std::int64_t>::max() - 1;
        if (! readWholeFile (file, previous, anySize) || ! writeFile (getBackupFile (file, "_bak"), previous, false))
            return SaveResult::failed;
        reach (SaveStep::backupWritten);
    }

    if (! writeFile (file, block, true))
        return SaveResult::failed;

    lastWrittenSnapshot = snapshot;
    reach (SaveStep::replaced);
    return SaveResult::written;
}

bool UserDataFile::writeFile (const juce::File& target, const juce::MemoryBlock& data, bool reportSteps) const
{
    const auto temporary = target.getSiblingFile (target.getFileName() + ".partial");
    bool complete = false;
    {
        juce::FileOutputStream out (temporary);
        if (out.openedOk() && out.setPosition (0) && out.truncate().wasOk())
        {
            const auto half = data.getSize() / 2;
            complete = out.write (data.getData(), half);
            if (reportSteps)
                reach (SaveStep::temporaryHalfWritten);

            complete = complete && out.write (static_cast<const char*> (data.getData()) + half, data.getSize() - half);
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
