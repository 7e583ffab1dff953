// Loading the user-data file at start-up: a typical saved state, and a sealed 31-byte plaintext that declares
// counts of 2^31 - 1 (refused before the framework reads anything).
#include "kavrel_uniqueid/uniqueid/EncryptedBlock.h"
#include "kavrel_uniqueid/uniqueid/EncryptionKeys.h"
#include "state/AppKeys.h"
#include "state/AppState.h"
#include "state/UserDataFile.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace tessary;

// Sealing the handmade block and opening it in the loader both derive their key from this one
// value; if the two differed, the loader could not decrypt the block and the refusal of its counts
// would not be reached.
const juce::String identity { "W0123456789" };

// Picks a name not yet taken in the temporary directory, so a run does not touch an earlier one's
// files. The caller owns the folder and deletes it.
juce::File makeFolder()
{
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);
    auto folder = temporary.getNonexistentChildFile ("tessary-bench-", "");
    folder.createDirectory();
    return folder;
}

UserDataFile makeUserData (const juce::File& file)
{
    return UserDataFile (file, {}, [] { return makeUserDataKey (identity); });
}

// Builds the loader once outside the loop, so only load() is timed. The result is not inspected,
// so a refused file is timed like an accepted one.
void runLoads (benchmark::State& state, const juce::File& file)
{
    const auto userData = makeUserData (file);
    for (auto _ : state)
        benchmark::DoNotOptimize (userData.load());
}

void LoadTypicalState (benchmark::State& state)
{
    const auto folder = makeFolder();
    const auto file = folder.getChildFile ("tessary.dat");
    auto appState = createAppState();
    restoreStartupKeys (appState, {});
    appState.setProperty (AppStateKeys::TEMP_TreeIsGrown, true, nullptr);
    // Written through the same class that reads it back, before timing starts.
    makeUserData (file).save (appState);

    runLoads (state, file);
    folder.deleteRecursively();
}
BENCHMARK (LoadTypicalState)->Unit (benchmark::kMicrosecond);

void LoadSealedHugeCounts (benchmark::State& state)
{
    const std::uint8_t plaintext[] { 'r', 'o', 'o', 't', 0, 4, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0, 4, 0xF0, 0xFF, 0xFF,
                                     0x7F, 7, 4, 0xFF, 0xFF, 0xFF, 0x7F, 'b', 0, 4, 0xFF, 0xFF, 0xFF, 0x7F, 8 };
    const auto folder = makeFolder();
    const auto file = folder.getChildFile ("tessary.dat");
    juce::MemoryBlock block (plaintext, sizeof (plaintext));
    // Seals the block in place, so the write below takes pointer and size from the block, not from
    // the plaintext array.
    encryptData (makeUserDataKey (identity), block);
    file.replaceWithData (block.getData(), block.getSize());

    runLoads (state, file);
    // Deleted only after the loop, since the loads need the file.
    folder.deleteRecursively();
}
BENCHMARK (LoadSealedHugeCounts)->Unit (benchmark::kMicrosecond);
} // namespace
