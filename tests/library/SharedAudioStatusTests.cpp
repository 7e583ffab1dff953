/*
 * Checks the audio status block through the public C calls and through the C++ side that lies
 * beneath them. A global environment names the block before the first test and removes it after
 * the last. Tests that run in one process share that block, so what one test writes is still there
 * for the next. The test of the starting values therefore has to come before those that write.
 */
#include "KavrelSpatial.h"
#include "library/status/SharedAudioStatus.h"
#include "platform/system/SharedMemory.h"

#include "ScopedEnvironment.h"
#include "UniqueName.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <thread>
#include <unistd.h>

using tessary::library::getSharedAudioStatus;
using tessary::library::SharedAudioStatus;

namespace
{
/** Every process of this test binary uses a block of its own, removed when it ends. */
class TestBlock : public ::testing::Environment
{
public:
    void SetUp() override { ::setenv ("TESSARY_SHARED_STATUS_NAME", name.c_str(), 1); }
    void TearDown() override { tessary::platform::SharedMemoryBlock::remove (name); }

private:
    // The name is made once, when the object is built, so TearDown removes the same block that
    // SetUp named.
    const std::string name = tessary::test::makeUniqueName ("tessary-test-status");
};

// Registration happens during static initialisation, before the tests start; googletest then owns
// the object.
[[maybe_unused]] auto* const testBlock = ::testing::AddGlobalTestEnvironment (new TestBlock());
} // namespace

// Processes map the same bytes, so a moved field would make them misread each other. Four fields
// of 4 bytes fill offsets 0 to 15, the 8-byte time follows at 16, and the total is 24 with no
// padding.
TEST (SharedAudioStatus, LayoutIsFixed)
{
    EXPECT_EQ (offsetof (SharedAudioStatus, tessaryEnable), 0u);
    EXPECT_EQ (offsetof (SharedAudioStatus, framesPerBuffer), 4u);
    EXPECT_EQ (offsetof (SharedAudioStatus, numChannels), 8u);
    EXPECT_EQ (offsetof (SharedAudioStatus, sampleRateHz), 12u);
    EXPECT_EQ (offsetof (SharedAudioStatus, lastNonZeroSignalTimeMs), 16u);
    EXPECT_EQ (sizeof (SharedAudioStatus), 24u);
}

TEST (SharedAudioStatus, StartsWithTheInitialValues)
{
    int channels = 0, frames = 0, rate = 0;
    getAudioSettings (&channels, &frames, &rate);

    EXPECT_EQ (channels, -1);
    EXPECT_EQ (frames, -1);
    EXPECT_EQ (rate, -1);
    EXPECT_EQ (getLastNonZeroSignalTime(), -1);
    EXPECT_FALSE (getTessaryEnable());
}

TEST (SharedAudioStatus, EnableSwitchIsSharedThroughTheBlock)
{
    tessary::library::setTessaryEnable (true);
    EXPECT_TRUE (getTessaryEnable());
    EXPECT_EQ (getSharedAudioStatus().tessaryEnable.load(), 1);

    tessary::library::setTessaryEnable (false);
    EXPECT_FALSE (getTessaryEnable());
}

TEST (SharedAudioStatus, AudioSettingsKeepTheLowThirtyTwoBits)
{
    // Only the low half of a size survives: 2^32 + 2 becomes 2. That half is then read as signed,
    // so 0xFFFFFFFF becomes -1, which looks the same as the starting value, and 0x80000000 becomes
    // INT32_MIN.
    const struct
    {
        std::size_t channels, frames;
        int rate;
        int expectedChannels, expectedFrames;
    } cases[] = {
        { 2, 512, 48000, 2, 512 },
        { (std::size_t { 1 } << 32) + 2, (std::size_t { 5 } << 32) + 1024, 44100, 2, 1024 },
        { 0xFFFFFFFFu, 0x80000000u, 96000, -1, INT32_MIN },
    };

    for (const auto& testCase : cases)
    {
        logAudioSettings (testCase.channels, testCase.frames, testCase.rate);

        int channels = 0, frames = 0, rate = 0;
        getAudioSettings (&channels, &frames, &rate);
        EXPECT_EQ (channels, testCase.expectedChannels);
        EXPECT_EQ (frames, testCase.expectedFrames);
        EXPECT_EQ (rate, testCase.rate);
    }
}

TEST (SharedAudioStatus, NullPointersAreSkipped)
{
    logAudioSettings (2, 256, 48000);

    int rate = 0;
    // A null pointer skips its own value only; with three of them the call just has to return.
    getAudioSettings (nullptr, nullptr, &rate);
    EXPECT_EQ (rate, 48000);
    getAudioSettings (nullptr, nullptr, nullptr);
}

TEST (SharedAudioStatus, SignalTimeIsNowInMillisecondsSince1970)
{
    // The clock is read on both sides of the call. Equal values are allowed, as all three can fall
    // within one millisecond.
    const auto before = std::chrono::duration_cast<std::chrono::milliseconds> (
                            std::chrono::system_clock::now().time_since_epoch()).count();
    const auto logged = logNonZeroSignalReceived();
    const auto after = std::chrono::duration_cast<std::chrono::milliseconds> (
                           std::chrono::system_clock::now().time_since_epoch()).count();

    EXPECT_GE (logged, before);
    EXPECT_LE (logged, after);
    EXPECT_EQ (getLastNonZeroSignalTime(), logged);
}

TEST (SharedAudioStatus, SmallExports)
{
    EXPECT_STREQ (getLibraryVersion(), "2.3.0.7");
    logText (nullptr, nullptr);
    logText ("Shutting Down", "APP");
}

TEST (SharedAudioStatus, DefaultNameIsPerUser)
{
    tessary::test::ScopedEnvironment unset ("TESSARY_SHARED_STATUS_NAME", std::nullopt);

    // The user id at the end keeps the default blocks of two users apart.
    EXPECT_EQ (tessary::library::getSharedAudioStatusName(),
               "kavrel-tessary-brevanko-status-v1-" + std::to_string (::getuid()));
}

TEST (SharedAudioStatus, ReadersAndWritersOnManyThreads)
{
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;

    for (int writer = 0; writer < 2; ++writer)
        threads.emplace_back ([&stop, writer]
        {
            for (int i = 0; i < 2000; ++i)
            {
                logAudioSettings (2, static_cast<std::size_t> (256 * (writer + 1)), 48000);
                logNonZeroSignalReceived();
                tessary::library::setTessaryEnable (i % 2 == 0);
            }
            // The first writer to finish ends the reader's loop, while the other may still be
            // writing.
            stop = true;
        });

    threads.emplace_back ([&stop]
    {
        while (! stop)
        {
            int channels = 0, frames = 0, rate = 0;
            getAudioSettings (&channels, &frames, &rate);
            // The writers log 256 and 512 frames; -1 is seen when the reader runs before the first
            // log. Only single values are checked, not that channels, frames and rate come from
            // the same call.
            EXPECT_TRUE (frames == 256 || frames == 512 || frames == -1);
            const auto time = getLastNonZeroSignalTime();
            EXPECT_TRUE (time == -1 || time > 1'700'000'000'000) << time;
            // Either answer is right while the writers toggle the switch, so the result is
            // ignored.
            getTessaryEnable();
        }
    });

    // The threads refer to the local stop flag, and destroying an unjoined thread would end the
    // program.
    for (auto& thread : threads)
        thread.join();
}
