// Helpers of the personal-profile tests: a private shared status block, the test SOFA files and the filter sets
// in use (the interaural cues are EarCues.h).
#pragma once

#include "ApiTestSupport.h"
#include "EarCues.h"
#include "UniqueName.h"
#include "platform/SharedMemory.h"
#include "renderer/manager/GraphManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace spatial::test
{
/** The shared status block of a test binary is its own, so no other process changes the personal-HRTF flag. */
class PrivateStatusBlock : public ::testing::Environment
{
public:
    void SetUp() override { ::setenv ("TESSARY_SHARED_STATUS_NAME", name.c_str(), 1); }
    void TearDown() override { tessary::platform::SharedMemoryBlock::remove (name); }

private:
    const std::string name = tessary::test::makeUniqueName ("tessary-test-personal-status");
};

inline std::string TestSofa (const std::string& name)
{
    std::string path = TESSARY_TEST_SOFA_DIR;
    path += '/';
    path += name;
    return path;
}

inline const std::string kKemarSofa = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";

/** The filter set each order's decoder renders with, in order 1, 2, 3. */
inline std::vector<const ShBinauralDecoder*> ActiveSets (SpatialAudioApi& api)
{
    std::vector<const ShBinauralDecoder*> sets;
    const auto& nodes = Impl (api).GetGraphManager().GetDecoderNodes();
    for (int order = 1; order <= 3; ++order)
        sets.push_back (nodes.at (order)->GetActiveDecoder());
    return sets;
}

inline std::vector<const ShBinauralDecoder*> PersonalSets (SpatialAudioApi& api)
{
    std::vector<const ShBinauralDecoder*> sets;
    const auto& nodes = Impl (api).GetGraphManager().GetDecoderNodes();
    for (int order = 1; order <= 3; ++order)
        sets.push_back (nodes.at (order)->GetPersonalDecoder());
    return sets;
}

inline std::vector<const ShBinauralDecoder*> BuiltInSets (SpatialAudioApi& api)
{
    std::vector<const ShBinauralDecoder*> sets;
    const auto& nodes = Impl (api).GetGraphManager().GetDecoderNodes();
    for (int order = 1; order <= 3; ++order)
        sets.push_back (nodes.at (order)->GetBuiltInDecoder());
    return sets;
}

/** |a/|a| - b/|b||: 0 for signals that differ only in level, up to 2. */
inline double ShapeDifference (const std::vector<double>& a, const std::vector<double>& b)
{
    const double na = std::sqrt (Energy (a)), nb = std::sqrt (Energy (b));
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += (a[i] / na - b[i] / nb) * (a[i] / na - b[i] / nb);
    return std::sqrt (sum);
}
} // namespace spatial::test
