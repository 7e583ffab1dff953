/*
 * Runs the audio status calls under a block name that cannot be opened, set before the first test,
 * and checks the starting values first, then that written values read back within the process.
 */
#include "KavrelSpatial.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/** A name no shared-memory object can have, so the block of this process alone must stand in. */
class UnusableBlockName : public ::testing::Environment
{
public:
    void SetUp() override { ::setenv ("TESSARY_SHARED_STATUS_NAME", "no/such/object", 1); }
};

// Googletest takes ownership of the environment object and deletes it, so nothing here may.
[[maybe_unused]] auto* const unusableName = ::testing::AddGlobalTestEnvironment (new UnusableBlockName());
} // namespace

TEST (SharedAudioStatusFallback, ProcessLocalBlockStartsWithTheInitialValuesAndWorks)
{
    int channels = 0, frames = 0, rate = 0;
    getAudioSettings (&channels, &frames, &rate);
    EXPECT_EQ (channels, -1);
    EXPECT_EQ (frames, -1);
    EXPECT_EQ (rate, -1);
    EXPECT_EQ (getLastNonZeroSignalTime(), -1);
    EXPECT_FALSE (getTessaryEnable());

    logAudioSettings (2, 480, 48000);
    getAudioSettings (&channels, &frames, &rate);
    EXPECT_EQ (frames, 480);
    const auto logged = logNonZeroSignalReceived();
    EXPECT_EQ (getLastNonZeroSignalTime(), logged);
}
