#pragma once

#include "kavrel_uniqueid/uniqueid/EncryptedBlock.h"
#include "kavrel_uniqueid/uniqueid/EncryptionKeys.h"
#include "state/AppState.h"
#include "state/UserDataFile.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <mutex>

namespace tessary::test
{
/** A user-data file in a fresh folder (whose "data" subfolder does not exist yet), keyed by a fixed
    identity, counting the calls of its session-file ensurer and keeping the problems it tells. */
class UserDataFileTest : public ::testing::Test
{
protected:
    UserDataFileTest()
    {
        userData.setProblemReport ([this] (const juce::String& problem)
        {
            const std::scoped_lock lock (problemsLock);
            problems.add (problem);
        });
    }

    /** The problems told so far, one per line; forgets them. */
    juce::String takeProblems()
    {
        const std::scoped_lock lock (problemsLock);
        const auto told = problems.joinIntoString ("\n");
        problems.clear();
        return told;
    }

    static inline const juce::String identity { "W0123456789" };

    TemporaryDirectory folder;
    juce::File file { juce::File (juce::String (folder.path().string())).getChildFile ("data/tessary.dat") };
    juce::File backup { file.getSiblingFile ("tessary_bak.dat") };
    std::atomic<int> ensured { 0 };
    UserDataFile userData { file, [this] (juce::ValueTree) { ++ensured; }, [] { return makeUserDataKey (identity); } };
    std::mutex problemsLock;
    juce::StringArray problems;

    /** A tree that start-up has finished building, marked with `generation`. */
    static juce::ValueTree makeGrownState (int generation)
    {
        auto state = createAppState();
        restoreStartupKeys (state, {});
        state.setProperty (AppStateKeys::CURR_HPEQ_ID, generation, nullptr);
        state.setProperty (AppStateKeys::TEMP_TreeIsGrown, true, nullptr);
        return state;
    }

    static int generationOf (const juce::ValueTree& saved)
    {
        return saved.isValid() ? static_cast<int> (saved[AppStateKeys::CURR_HPEQ_ID]) : -1;
    }

    static juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        return block;
    }

    /** Writes `plaintext` into the file, sealed with the file's key, as a save would have left it. */
    void storeSealed (juce::MemoryBlock plaintext)
    {
        ASSERT_TRUE (encryptData (makeUserDataKey (identity), plaintext));
        ASSERT_TRUE (file.create());
        ASSERT_TRUE (file.replaceWithData (plaintext.getData(), plaintext.getSize()));
    }

    /** Writes `tree` into the file as it stands, without the saver's JSON conversion. */
    void storeSealed (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        storeSealed (out.getMemoryBlock());
    }

    /** The tree exactly as the file stores it, without the loader's JSON conversion. */
    static juce::ValueTree readStoredTree (const juce::File& f)
    {
        auto block = bytesOf (f);
        if (! decryptData (makeUserDataKey (identity), block))
            return {};
        return juce::ValueTree::readFromData (block.getData(), block.getSize());
    }
};
} // namespace tessary::test
