#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace tessary
{
/** The encrypted file "tessary.dat" that carries `appState` from one run to the next.

    The file is one encrypted block (nonce, AES-256-GCM ciphertext, tag) keyed by this machine's identity;
    its plaintext is the tree in the framework's binary form without the "TEMP_" keys, with "ProfileArray"
    and "InAppMessagesDismissed" stored as JSON texts under "JSON_ProfileArray" and "JSON_messageIDarray".

    A save never leaves the folder without a readable file: the previous file is first copied to
    "tessary_bak.dat" (never read back), then the new content is put in its place whole, so a crash or a failed
    write at any moment leaves the old or the new file. Both are written through the platform's one writer
    (platform::FileReplacement): a temporary file made fresh under a unique name, readable by its owner alone,
    flushed and renamed, so that nothing that stands at any name in the data folder, a link to a file elsewhere
    among them, is ever written through. A file that does not decrypt or parse loads as nothing (the defaults
    then apply) and stays as it is until the next successful save moves it to the backup.

    The file is read only as what a save leaves: a plain file of at most maxFileBytes, opened without following
    a link and without waiting. Anything else that stands in its place (a link, a larger file, a named pipe, a
    socket, a device) loads as nothing, is not worth a backup and is replaced by the next save as it is; a folder
    there makes saves fail. Whatever keeps a file from loading or a save from writing is told to the problem
    report, when one is set.

    @code
    UserDataFile userData (UserDataFile::getDefaultFile(), ensureSessionFile);
    auto saved = userData.load();          // invalid tree: use the defaults
    ...
    userData.save (appState);
    @endcode
*/
class UserDataFile
{
public:
    /** Makes sure the game-side library's session file exists; called at the start of every save, outside
        every lock, since it may talk to the web service. */
    using SessionFileEnsurer = std::function<void (juce::ValueTree appState)>;

    /** Builds the 32-byte file key anew for each load and save. */
    using KeyMaker = std::function<std::vector<std::uint8_t>()>;

    enum class SaveResult
    {
        written,    // the file holds this state (or a newer one saved meanwhile)
        notWritten, // start-up has not finished, or saving is switched off for this run
        failed      // encryption or a file step failed; the previous file is untouched
    };

    /** The moments of a save at which a test may stop the writer as a crash would. */
    enum class SaveStep
    {
        backupWritten,       // the backup holds the previous file; nothing else has changed yet
        temporaryHalfWritten, // half of the new content is in the temporary file
        temporaryWritten,    // the temporary file is complete and flushed, not yet renamed
        replaced             // the new file is in place
    };
    using FaultHook = std::function<void (SaveStep)>;

    /** Hears, in one English sentence naming the file, why a file did not load or a save did not write. */
    using ProblemReport = std::function<void (const juce::String& problem)>;

    /** "tessary.dat" in the data folder. */
    static juce::File getDefaultFile();

    /** The file beside `file` named after it without its extension, then `suffix`, then its extension
        ("tessary.dat" with "_bak" gives "tessary_bak.dat"). */
    static juce::File getBackupFile (const juce::File& file, const juce::String& suffix);

    /** `makeKey` defaults to the key of this machine's identity. */
    UserDataFile (juce::File file, SessionFileEnsurer ensureSessionFile, KeyMaker makeKey = {});

    /** Files larger than this are not read: no state the program writes comes near it. */
    static constexpr std::int64_t maxFileBytes = 8 * 1024 * 1024;

    /** The saved tree, or an invalid tree when the file is missing, not a plain file, too large, does not
        decrypt or does not parse. */
    juce::ValueTree load() const;

    /** The tree that a decrypted file holds, its JSON texts turned back into values; an invalid tree when the
        bytes are not a tree the framework can read safely (see canReadValueTreeData), or when a property that
        holds a JSON text holds anything but a text. */
    static juce::ValueTree readPlaintext (const juce::MemoryBlock& plaintext);

    /** Saves `appState`. Any thread, also several at once: the tree is copied under the state lock, and the
        file steps of two saves never overlap. Must not be called while holding the state lock from a
        thread that others wait for, since it writes to disk. */
    SaveResult save (const juce::ValueTree& appState);

    /** Called at each step of the file writing; for tests only. */
    void setFaultHook (FaultHook hook);

    /** Where the problems of loads and saves are told; none by default. */
    void setProblemReport (ProblemReport report);

    const juce::File& getFile() const noexcept { return file; }

private:
    juce::File file;
    SessionFileEnsurer ensureSessionFile;
    KeyMaker makeKey;
    FaultHook faultHook;
    ProblemReport problemReport;

    bool keepBackupOfPrevious() const;
    bool writeContent (const juce::MemoryBlock& content) const;
    void reach (SaveStep step) const;
    void report (const juce::String& problem) const;
};
} // namespace tessary
