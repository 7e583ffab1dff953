// The preset EQs: lookup, the quoted taps, zero tails, sums and levels, and the preset name table.
#include "ResponseReference.h"
#include "TessaryPresetEq/PresetEqIrTable.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

using namespace tessary::test;

namespace
{
// Expected figures for one preset. `sum` and `altSum` are rounded to 4 places, `levels` to 0.1 dB
// in the order of kFrequencies. Taps from `zeroFrom` on are exactly zero, and `zeroTap` is a lone
// zero before that, with -1 for none.
struct Preset
{
    int id;
    std::array<const char*, 4> head;
    double sum;
    double altSum;
    std::size_t zeroFrom;
    int zeroTap;
    std::array<double, 11> levels;
};

// Fractions of the sampling rate. The two ends tie the levels to the sums: preset 1 sums to
// 1.4419, and 20 log10(1.4419) gives its first level, 3.2 dB; its altSum of 0.8394 gives the last,
// -1.5 dB.
constexpr std::array<double, 11> kFrequencies = {0.0, 0.005, 0.01, 0.0175, 0.03, 0.05, 0.075, 0.1, 0.15, 0.25, 0.5};

const std::vector<Preset> kPresets = {
    {1, {"0.834921", "-0.009798", "-0.010689", "-0.010759"}, 1.4419, 0.8394, 249, -1,
        {3.2, 2.1, -1.0, -6.6, -3.3, -1.0, -1.4, -1.5, -1.5, -1.5, -1.5}},
    {2, {"1.096802", "-0.325291", "-0.275441", "-0.089353"}, 0.5942, 1.2446, 463, -1,
        {-4.5, -4.7, -5.1, -3.1, -3.7, -4.4, -5.6, -5.2, 3.9, 2.6, 1.9}},
    {3, {"0.717641", "0.208806", "0.143769", "0.045987"}, 0.6252, 0.6058, 512, 50,
        {-4.1, -3.0, -1.9, -0.2, 0.6, 1.2, 1.9, 0.9, -2.2, -4.4, -4.4}},
};

// Parses straight to the nearest float, with no detour through double, so taps can be compared for
// exact equality. Text that doesn't parse leaves 0.
float Decimal(const char* text)
{
    float value = 0.0f;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

bool IsUnitImpulse(const std::vector<float>& taps)
{
    // The size is tested first so that taps[0] isn't read from an empty vector.
    if (taps.size() != spatial::kPresetEqIrSize || taps[0] != 1.0f)
        return false;
    for (std::size_t n = 1; n < taps.size(); ++n)
        if (taps[n] != 0.0f)
            return false;
    return true;
}
}  // namespace

TEST(PresetEq, IdsWithoutResponseGiveTheUnitImpulse)
{
    for (int id : {0, 4, -1, INT_MIN, INT_MAX})
    {
        EXPECT_TRUE(IsUnitImpulse(spatial::LookupPresetEqIr(id))) << "id " << id;
        EXPECT_TRUE(IsUnitImpulse(spatial::GetPresetEqIr(id))) << "id " << id;
    }
    EXPECT_TRUE(IsUnitImpulse(spatial::MakePresetEqUnitImpulse()));
}

TEST(PresetEq, QuotedTapsZeroTailsAndLargestFirstTap)
{
    for (const Preset& p : kPresets)
    {
        const auto taps = spatial::GetPresetEqIr(p.id);
        // Has to be an ASSERT: the loop below indexes the first four taps unchecked.
        ASSERT_EQ(taps.size(), spatial::kPresetEqIrSize);
        EXPECT_EQ(taps, spatial::LookupPresetEqIr(p.id));
        for (std::size_t n = 0; n < 4; ++n)
            EXPECT_EQ(taps[n], Decimal(p.head[n])) << "preset " << p.id << " tap " << n;
        for (std::size_t n = 0; n < taps.size(); ++n)
        {
            // Checked in both directions, so an unexpected zero fails as well as a missing one.
            // For preset 3, tap 50 must be zero while taps 49 and 51 must not. The cast keeps the
            // comparison signed, so -1 matches no index.
            const bool zero = n >= p.zeroFrom || static_cast<int>(n) == p.zeroTap;
            EXPECT_EQ(taps[n] == 0.0f, zero) << "preset " << p.id << " tap " << n;
            if (n > 0)
            {
                EXPECT_LT(std::fabs(taps[n]), taps[0]) << "preset " << p.id << " tap " << n;
            }
        }
    }
}

TEST(PresetEq, SumsAndLevels)
{
    for (const Preset& p : kPresets)
    {
        const auto taps = spatial::GetPresetEqIr(p.id);
        double sum = 0.0;
        double alt = 0.0;
        for (std::size_t n = 0; n < taps.size(); ++n)
        {
            sum += taps[n];
            // Alternating signs give the response at half the sampling rate, where the phase
            // factor of tap n is (-1)^n.
            alt += n % 2 == 0 ? taps[n] : -taps[n];
        }
        EXPECT_DOUBLE_EQ(Rounded(sum, 4), p.sum) << "preset " << p.id;
        EXPECT_DOUBLE_EQ(Rounded(alt, 4), p.altSum) << "preset " << p.id;
        const auto values = ToDouble(taps);
        for (std::size_t i = 0; i < kFrequencies.size(); ++i)
            EXPECT_DOUBLE_EQ(Rounded(LevelDb(values, kFrequencies[i]), 1), p.levels[i])
                << "preset " << p.id << " at " << kFrequencies[i] << " fs";
    }
}

TEST(PresetEq, NameTable)
{
    const spatial::PresetEqEntry* rows = nullptr;
    // 9 is a marker: a refused call must leave the other output as it was.
    std::size_t count = 9;
    EXPECT_FALSE(spatial::GetPresetEqList(nullptr, &count));
    EXPECT_EQ(count, 9u);
    EXPECT_FALSE(spatial::GetPresetEqList(&rows, nullptr));
    EXPECT_EQ(rows, nullptr);
    ASSERT_TRUE(spatial::GetPresetEqList(&rows, &count));
    ASSERT_EQ(count, 4u);
    const std::array<const char*, 4> names = {"None", "Bass Boost", "Bright Mode", "Voice Mode"};
    for (std::size_t row = 0; row < count; ++row)
    {
        // An entry's id equals its row, so reordering the table breaks this check.
        EXPECT_EQ(rows[row].id, row);
        EXPECT_STREQ(rows[row].name, names[row]);
    }
}
