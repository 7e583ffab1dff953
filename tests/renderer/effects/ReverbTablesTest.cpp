/*
 * Pins the reverb lookup tables in two ways: by spot values at chosen indices, and by the order of
 * whole ranges and the place of their peaks. The spot values fix the scale, while the order checks
 * can catch a misplaced entry between them. Feedback entries must also give a 60 dB decay over the
 * time their index stands for.
 */
#include "renderer/effects/ReverbTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace spatial
{
namespace
{
using Anchor = std::pair<std::size_t, float>;

// The raw pointer carries no length, so each index must lie inside the table. EXPECT_FLOAT_EQ
// allows a difference of 4 ULPs.
void ExpectAnchors(const float* table, std::initializer_list<Anchor> anchors, const char* name)
{
    for (const auto& [index, value] : anchors)
        EXPECT_FLOAT_EQ(table[index], value) << name << "[" << index << "]";
}

TEST(ReverbTables, TailFeedbackAnchorsAndShape)
{
    ExpectAnchors(TailFeedbackTable.data(),
                  {{0, 0.23162645f}, {1, 0.23162645f}, {10, 0.42750019f}, {100, 0.83006817f},
                   {1000, 0.97907126f}, {2484, 0.9914493f}},
                  "feedback");
    EXPECT_EQ(*std::min_element(TailFeedbackTable.begin(), TailFeedbackTable.end()), TailFeedbackTable[0]);
    EXPECT_TRUE(std::is_sorted(TailFeedbackTable.begin(), TailFeedbackTable.end()));
    // Every entry lowers a magnitude by 60 dB over its RT60 at 31 to 33 updates per second.
    for (std::size_t i = 0; i < kReverbCurveCount; ++i)
    {
        // Index 0 stands for 0.15 s and index 2484 for 24.99 s.
        const double rt60 = (static_cast<double>(i) + 15.0) * 0.01;
        // Solves feedback^(updates × rt60) = 0.001 for the update rate. Entry 100, at 1.15 s,
        // gives about 32.3. Entry 1 repeats entry 0, so at 0.16 s it gives about 29.5, which the
        // lower bound of 29 admits.
        const double updatesPerSecond = std::log(0.001) / (std::log(TailFeedbackTable[i]) * rt60);
        ASSERT_GT(updatesPerSecond, 29.0) << i;
        ASSERT_LT(updatesPerSecond, 33.0) << i;
    }
}

TEST(ReverbTables, TailInputGainAnchorsAndShape)
{
    ExpectAnchors(TailInputGainTable.data(),
                  {{0, 17.399672f}, {1, 17.403418f}, {10, 14.283918f}, {100, 10.324885f}, {1000, 8.4279413f},
                   {2484, 7.405745f}},
                  "input gain");
    // Entry 0 is slightly below entry 1, so the falling order starts at entry 1.
    EXPECT_TRUE(std::is_sorted(TailInputGainTable.begin() + 1, TailInputGainTable.end(), std::greater<>()));
}

TEST(ReverbTables, OnsetCurveGainAnchorsAndShape)
{
    ExpectAnchors(OnsetCurveGains.data(),
                  {{0, 0.00024902762f}, {10, 0.40801927f}, {49, 1.0f}, {50, 0.0084707923f}, {51, 0.010439689f},
                   {100, 0.42845356f}, {1000, 0.95234966f}, {2387, 1.0014396f}, {2484, 1.0f}},
                  "curve gains");
    // There are two separate rising runs: the first ends at 1.0 in entry 49, and the second
    // restarts near 0.0085 in entry 50. One check over both would fail at that drop.
    EXPECT_TRUE(std::is_sorted(OnsetCurveGains.begin(), OnsetCurveGains.begin() + 50));
    EXPECT_TRUE(std::is_sorted(OnsetCurveGains.begin() + 50, OnsetCurveGains.begin() + 2388));
    EXPECT_EQ(*std::max_element(OnsetCurveGains.begin() + 50, OnsetCurveGains.end()), OnsetCurveGains[2387]);
    EXPECT_TRUE(std::is_sorted(OnsetCurveGains.begin() + 2387, OnsetCurveGains.end(), std::greater<>()));
}

TEST(ReverbTables, OnsetEnvelopeAnchorsAndShape)
{
    const auto& t0 = OnsetEnvelopeCurves[0];
    const auto& t1 = OnsetEnvelopeCurves[1];
    ExpectAnchors(t0.data(), {{0, 0.035583515f}, {1448, 0.3998116f}, {3000, 0.25509021f}, {6000, 0.0021133197f}},
                  "T0");
    ExpectAnchors(t1.data(), {{0, 0.0090542473f}, {2241, 0.20719685f}, {4000, 0.043123107f}, {6143, 0.0039369394f}},
                  "T1");
    EXPECT_EQ(std::max_element(t0.begin(), t0.end()) - t0.begin(), 1448);
    EXPECT_EQ(std::max_element(t1.begin(), t1.end()) - t1.begin(), 2241);
    EXPECT_TRUE(std::is_sorted(t0.begin(), t0.begin() + 1449));
    EXPECT_TRUE(std::is_sorted(t0.begin() + 1448, t0.end(), std::greater<>()));
    EXPECT_TRUE(std::is_sorted(t1.begin(), t1.begin() + 2242));
    EXPECT_TRUE(std::is_sorted(t1.begin() + 2241, t1.end(), std::greater<>()));
    // The falling-order check accepts equal neighbours, so the end of the curve needs its own
    // test: 6112 is the last entry above zero.
    EXPECT_GT(t0[6112], 0.0f);
    for (std::size_t i = 6113; i < kOnsetLength; ++i)
        ASSERT_EQ(t0[i], 0.0f) << i;
}

TEST(ReverbTables, QuarticCoefficients)
{
    const float p0[] = {0.027704019f, -0.039442185f, 0.051911011f, -0.077818342f, 0.034322143f};
    const float p1[] = {0.20789129f, -0.3210105f, 0.12460813f, 0.011962085f, -0.0093840575f};
    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(OnsetEnvelopeQuartics[0][i], p0[i]);
        EXPECT_EQ(OnsetEnvelopeQuartics[1][i], p1[i]);
    }
}
} // namespace
} // namespace spatial
