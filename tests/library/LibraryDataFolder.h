// A fresh data folder for one library test: the process's data root points at a new temporary folder, and the
// library's process-wide memory of earlier tests (last-good session copy, status-check times) is cleared.
#pragma once

#include "TemporaryDirectory.h"
#include "library/session/SessionFile.h"
#include "library/sync/ProfileSync.h"

#include <cstdlib>
#include <string>

namespace tessary::test
{
class LibraryDataFolder
{
public:
    LibraryDataFolder()
    {
        ::setenv ("TESSARY_DATA_ROOT", root.path().c_str(), 1);
        library::clearLastGoodSessionData();
        library::clearStatusCheckTimes();
        folder().createDirectory();
    }

    ~LibraryDataFolder()
    {
        library::clearLastGoodSessionData();
        library::clearStatusCheckTimes();
    }

    /** The data folder the library uses ("Kavrel/Tessary Brevanko ZORVA Edition" under the root). */
    juce::File folder() const { return library::getProgramDataFilePath ({}); }
    juce::File file (const juce::String& name) const { return folder().getChildFile (name); }
    const std::filesystem::path& rootPath() const { return root.path(); }

    /** Writes raw bytes as the session file. */
    void writeSessionBytes (const juce::MemoryBlock& bytes) const { file ("qtb_qalo.qlk").replaceWithData (bytes.getData(), bytes.getSize()); }

    /** Writes the session file's signature followed by `json`. */
    void writeSessionJson (const juce::String& json) const
    {
        juce::MemoryBlock bytes (library::sessionFileHeader.data(), library::sessionFileHeader.size());
        bytes.append (json.toRawUTF8(), json.getNumBytesAsUTF8());
        writeSessionBytes (bytes);
    }

    /** The session file's JSON text after its signature; empty when it has none. */
    juce::String readSessionJson() const
    {
        juce::MemoryBlock bytes;
        if (! file ("qtb_qalo.qlk").loadFileAsData (bytes) || bytes.getSize() < 8)
            return {};
        return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()) + 8, (int) bytes.getSize() - 8);
    }

    /** Writes an executable shell script at `script` that writes its arguments, one a line, into the returned
        file, so a test can see that (and how) a program was started. */
    static juce::File writeRecordingScript (const juce::File& script, const juce::File& record)
    {
        script.getParentDirectory().createDirectory();
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.getFullPathName() + "'\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        return record;
    }

    /** The trimmed text of `file` once a started program has written it; empty after a minute without, a guard
        against a program that never runs, not a measure of how fast it starts. */
    static juce::String waitForText (const juce::File& file)
    {
        const auto giveUp = juce::Time::getMillisecondCounter() + 60000;
        while (file.loadFileAsString().isEmpty() && juce::Time::getMillisecondCounter() < giveUp)
            juce::Thread::sleep (10);
        return file.loadFileAsString().trim();
    }

private:
    TemporaryDirectory root;
};
} // namespace tessary::test
