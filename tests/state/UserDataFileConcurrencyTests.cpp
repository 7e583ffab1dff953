/*
 * Runs three saving threads and one loading thread against a single user-data file, then checks
 * what is left on disk. Writers change the shared tree under the state lock and save after
 * releasing it, so their saves can overlap. A first save comes before the threads start, because
 * the reader counts a missing file as unreadable.
 */
#include "UserDataFileSupport.h"

#include "state/StateLock.h"

#include <thread>
#include <vector>

using namespace tessary;
using test::UserDataFileTest;
namespace K = AppStateKeys;

TEST_F (UserDataFileTest, ConcurrentSavesNeverLeaveAnUnreadableFileAndEndWithTheLatestState)
{
    auto state = makeGrownState (0);
    state.setProperty (K::ProfileArray, juce::Array<juce::var>(), nullptr);
    ASSERT_EQ (userData.save (state), UserDataFile::SaveResult::written);

    constexpr int writers = 3;
    constexpr int savesEach = 15;
    std::atomic<bool> writing { true };
    std::atomic<int> unreadableLoads { 0 };

    std::thread reader ([&] {
        while (writing)
            if (! userData.load().isValid())
                ++unreadableLoads;
    });

    std::vector<std::thread> workers;
    for (int w = 0; w < writers; ++w)
        workers.emplace_back ([&, w] {
            for (int i = 0; i < savesEach; ++i)
            {
                {
                    const ScopedStateLock lock;
                    const int generation = state[K::CURR_HPEQ_ID];
                    state.setProperty (K::CURR_HPEQ_ID, generation + 1, nullptr);

                    // Lists are replaced as a whole, the way the profile helpers write them.
                    auto profiles = *state[K::ProfileArray].getArray();
                    profiles.add (juce::String (w) + "-" + juce::String (i));
                    state.setProperty (K::ProfileArray, profiles, nullptr);
                    state.setProperty (K::TEMP_SupportID, juce::String (i), nullptr);
                }
                EXPECT_EQ (userData.save (state), UserDataFile::SaveResult::written);
            }
        });

    for (auto& worker : workers)
        worker.join();
    // Cleared after the writers are joined, so that the reader keeps loading for as long as saves
    // run.
    writing = false;
    reader.join();

    EXPECT_EQ (unreadableLoads, 0);

    const auto loaded = userData.load();
    // 3 * 15 gives 45 increments and as many list entries. If a slow save could put an older
    // snapshot over a newer one, both numbers could come out smaller.
    EXPECT_EQ (generationOf (loaded), writers * savesEach) << "the last save holds the latest state";
    EXPECT_EQ (loaded[K::ProfileArray].size(), writers * savesEach);
    EXPECT_FALSE (loaded.hasProperty (K::TEMP_SupportID));
}
