#include "ApiTestSupport.h"

#include "platform/system/SharedMemory.h"
#include "UniqueName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
/** The shared status block of this test binary is its own, so no other process moves its signal time. */
class PrivateStatusBlock : public ::testing::Environment
{
public:
    void SetUp() override { ::setenv ("TESSARY_SHARED_STATUS_NAME", name.c_str(), 1); }
    void TearDown() override { tessary::platform::SharedMemoryBlock::remove (name); }

private:
    const std::string name = tessary::test::makeUniqueName ("tessary-test-renderer-status");
};

[[maybe_unused]] auto* const statusBlock = ::testing::AddGlobalTestEnvironment (new PrivateStatusBlock());

constexpr std::size_t kFrames = 256;

TEST (SpatialAudioApiInput, OnlyAPositiveSampleCountsAsSignal)
{
    const auto api = spatial::test::MakeRenderer (2, kFrames, 48000);
    const auto id = api->AddStereoSource (2);

    std::vector<float> quiet (2 * kFrames, 0.0f);
    quiet[5] = -0.5f;
    quiet[9] = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::int16_t> negative (2 * kFrames, -100);
    api->SetSourceInterleavedInput (id, quiet.data(), 2, kFrames);
    api->SetSourceInterleavedInput (id, negative.data(), 2, kFrames);
    EXPECT_EQ (getLastNonZeroSignalTime(), -1);

    // Refused for its channel count, but the scan comes first.
    std::vector<float> signal (kFrames, 0.0f);
    signal.back() = 1e-6f;
    api->SetSourceInterleavedInput (id, signal.data(), 0, kFrames);
    EXPECT_EQ (getLastNonZeroSignalTime(), -1); // zero channels: nothing to scan
    api->SetSourceInterleavedInput (id, signal.data(), 1, kFrames);
    EXPECT_GT (getLastNonZeroSignalTime(), 0);
}
} // namespace
