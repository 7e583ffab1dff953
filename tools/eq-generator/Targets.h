// What the generated equaliser data must show: the quoted taps, sums and levels, the per-frequency means and
// extremes of the headphone table, its sharing groups, and the preset EQ figures.
#pragma once

#include <array>
#include <vector>

namespace eqgen
{
// Ids run from 1 to 152. The 19 sharing groups save 29 of them, which leaves the 123 distinct
// responses.
constexpr int kIdCount = 152;
// The node arrays run in parallel: entry i of each belongs to kNodeFrequency[i]. A node inserted
// in the middle also shifts the indices in kQuotedLevelNodes.
constexpr int kNodeCount = 12;

// Frequencies of the mean table, as fractions of the sampling rate.
constexpr std::array<double, kNodeCount> kNodeFrequency = {1.0 / 1536, 1.0 / 768, 1.0 / 384, 1.0 / 192, 1.0 / 96,
    1.0 / 48, 1.0 / 24, 1.0 / 12, 1.0 / 6, 1.0 / 3, 5.0 / 12, 0.5};
constexpr std::array<double, kNodeCount> kNodeMean = {
    1.46, 2.01, 2.45, 1.96, 2.62, 2.87, 3.23, 2.84, 2.36, 3.74, 3.07, -14.57};
// Has to agree with QuotedResponses where both cover a node: id 150 has 0.11 dB at fs/48 and
// -20.98 dB at fs/2 in both places, so change them together.
constexpr std::array<double, kNodeCount> kNodeLowest = {
    -5.12, -0.66, 0.08, -2.69, 0.03, 0.11, -1.78, -2.20, -2.72, -2.12, -3.04, -20.98};
// Where an extreme belongs to a sharing group, the group's lowest id stands for it, such as 89 for
// 89 to 92.
constexpr std::array<int, kNodeCount> kNodeLowestId = {6, 89, 93, 124, 124, 150, 150, 106, 150, 150, 150, 150};
constexpr std::array<double, kNodeCount> kNodeHighest = {
    4.41, 3.79, 5.72, 5.19, 5.47, 5.24, 6.01, 6.41, 5.60, 5.82, 5.80, -10.98};
constexpr std::array<int, kNodeCount> kNodeHighestId = {137, 55, 150, 150, 62, 62, 80, 115, 113, 102, 45, 45};

// Top roll-off points, measured from the level at 0.40 fs.
constexpr double kRollOffBase = 0.40;
// Both roll-off points lie between the last two nodes, 5/12 and 0.5, where the mean falls from
// 3.07 to -14.57 dB and the nodes say nothing about the shape of the fall.
constexpr double kRollOffFirst = 0.443;
constexpr double kRollOffSecond = 0.476;

struct QuotedResponse
{
    int id;
    // Kept as text so that ParseFloat yields the exact single-precision tap, with no detour
    // through a double.
    std::vector<const char*> head;  // taps 0 .. head.size() - 1, shortest round-trip decimals
    const char* last;               // tap 255, or nullptr
    // Also the gain at 0 Hz, so it must agree with the first level: 1.152749 for id 57 is 1.23 dB.
    double sum;
    // When false, the levels are zero-filled and must not be read as 0 dB.
    bool levelsQuoted;
    // 0 Hz, fs/1536, fs/384, fs/48, fs/12, fs/6, fs/3, 5fs/12, fs/2
    std::array<double, 9> levels;
};

// Mean-table nodes that the nine quoted levels after 0 Hz stand on.
constexpr std::array<int, 8> kQuotedLevelNodes = {0, 2, 5, 7, 8, 9, 10, 11};

inline const std::vector<QuotedResponse>& QuotedResponses()
{
    // Built at the first call and kept until the program ends, so callers may hold the reference.
    // The entries are not in id order; find one by its id, not by its position.
    static const std::vector<QuotedResponse> quoted = {
        {57,
            {"1.31752", "0.19128066", "-0.26562616", "0.28716332", "-0.26145828", "0.053903915", "-0.082156524",
                "0.017361643", "0.015210751", "0.010171281", "0.035221692", "-0.0029799456", "0.0035997436",
                "-0.015786601", "-0.014607492", "-0.014522719"},
            "-0.00093258143", 1.152749, true, {1.23, 1.46, 2.27, 2.43, 3.39, 2.47, 4.39, 4.02, -13.32}},
        {116,
            {"0.9723646", "0.4265971", "-0.16942409", "0.07380747", "-0.16260873", "0.007752704", "-0.050475705",
                "0.0037789182", "0.008054996", "-0.00081822067", "0.010532942", "-0.007987558", "-0.0017948734",
                "-0.0050639263", "8.4058825e-05", "0.0031785425"},
            "0.00021192268", 1.118225, true, {0.97, 0.93, 1.03, 0.58, 2.62, 2.08, 0.09, -0.95, -19.33}},
        {113,
            {"1.3443918", "0.50870955", "-0.27139112", "0.06101874", "-0.3472369", "-0.048488628", "-0.022721555",
                "0.13385648", "0.11193091", "0.0149247", "-0.031267002", "-0.06507249", "-0.026009377",
                "-0.0028850741", "0.015605849", "0.016424924"},
            "-6.242217e-05", 1.56933, true, {3.91, 3.81, 2.70, 3.01, 4.45, 5.60, 3.24, 2.35, -15.78}},
        {102,
            {"1.4876223", "0.09308045", "-0.40076864", "0.39933997", "-0.14935128", "0.16183072", "-0.07953155",
                "-0.0031613589", "-0.038567472", "-0.061695814", "-0.030935569", "-0.060290277", "-0.03278189",
                "-0.0395331", "-0.027861025", "-0.024366027"},
            "-0.0020447508", 0.872116, true, {-1.19, -0.18, 2.88, 4.01, 2.05, 3.43, 5.82, 5.36, -11.92}},
        {150,
            {"0.6872913", "0.22519672", "-0.0993079", "0.18087769", "-0.012310918", "0.09541435", "0.01740001",
                "0.043975245", "0.038596608", "0.032216642", "0.044866204", "0.03328596", "0.03937387",
                "0.033882707", "0.03326181", "0.03020911"},
            "-0.0012394484", 0.958098, true, {-0.37, 1.01, 5.72, 0.11, -2.17, -2.72, -2.12, -3.04, -20.98}},
        {1, {"1.3393666", "0.23769607", "-0.20265542"}, nullptr, 1.31996, false, {}},
        {152, {"1.209189", "0.32687798", "-0.2394873"}, nullptr, 1.26835, false, {}},
    };
    return quoted;
}

// Ids in one group have the same response; an id that appears in no group has its own. Members
// ascend but need not be consecutive, as 130, 131, 134 shows.
inline const std::vector<std::vector<int>>& SharingGroups()
{
    static const std::vector<std::vector<int>> groups = {{4, 5}, {10, 11}, {25, 26}, {28, 29}, {33, 34},
        {46, 47, 48}, {49, 50, 51}, {59, 60}, {62, 63}, {65, 66}, {67, 68, 69, 70}, {77, 78, 79}, {89, 90, 91, 92},
        {93, 94, 95, 96}, {107, 108}, {117, 118}, {130, 131, 134}, {140, 141}, {145, 146}};
    return groups;
}

// Ids whose gain at 0 Hz is below 1.
inline const std::vector<int>& IdsBelowUnitGain()
{
    // Sharing groups must be listed whole, since their members have one sum: 89 to 92 and 140, 141
    // are. The list also has to match the quoted sums, such as 0.872116 for id 102.
    static const std::vector<int> ids = {6, 18, 21, 58, 89, 90, 91, 92, 100, 102, 103, 104, 120, 135, 140, 141, 150};
    return ids;
}

constexpr double kTap0Highest = 1.4995035;  // id 17
constexpr int kTap0HighestId = 17;
// In dB the two sums are about -19.2 and 4.7.
constexpr double kSumLowest = 0.10989;  // id 6
constexpr double kSumHighest = 1.71046;  // id 137
// As magnitudes, -53.8 dB is about 0.00204 and -91.4 dB about 0.000027.
constexpr double kLastTapHighestDb = -53.8;  // id 98
constexpr double kLastTapLowestDb = -91.4;  // id 145
// -60 dB is a magnitude of 0.001: the quoted last tap of id 150 (0.00124) lies above it, that of
// id 57 (0.00093) below.
constexpr int kLastTapsAboveMinus60 = 25;
// The peak falls between the nodes at 1/12 and 1/6, where the highest levels are 6.41 and 5.60 dB,
// so the node tables alone do not show it.
constexpr double kPeakDb = 7.73;  // id 113
constexpr double kPeakFrequency = 0.133;
constexpr int kNineDigitTaps = 159;  // over the 152 ids

struct PresetTarget
{
    int id;
    std::array<const char*, 4> head;
    double sum;
    double altSum;
    int support;     // taps from here on are 0.0
    int zeroTap;     // one further tap that is 0.0, or -1
    // In dB, parallel to kPresetFrequency. The design uses the nine inner values; at both ends it
    // works from sum and altSum instead.
    std::array<double, 11> levels;
};

// Fractions of the sampling rate. They must ascend strictly, because the cubic divides by the
// gaps, and must start at 0 and end at 0.5 for the two sums to apply there.
constexpr std::array<double, 11> kPresetFrequency = {0.0, 0.005, 0.01, 0.0175, 0.03, 0.05, 0.075, 0.1, 0.15, 0.25,
    0.5};

inline const std::vector<PresetTarget>& PresetTargets()
{
    // The order here is the order of the designed presets. The first tap of a head must be
    // positive and larger than the magnitude of any later tap, or the design throws.
    static const std::vector<PresetTarget> presets = {
        {1, {"0.834921", "-0.009798", "-0.010689", "-0.010759"}, 1.4419, 0.8394, 249, -1,
            {3.2, 2.1, -1.0, -6.6, -3.3, -1.0, -1.4, -1.5, -1.5, -1.5, -1.5}},
        {2, {"1.096802", "-0.325291", "-0.275441", "-0.089353"}, 0.5942, 1.2446, 463, -1,
            {-4.5, -4.7, -5.1, -3.1, -3.7, -4.4, -5.6, -5.2, 3.9, 2.6, 1.9}},
        {3, {"0.717641", "0.208806", "0.143769", "0.045987"}, 0.6252, 0.6058, 512, 50,
            {-4.1, -3.0, -1.9, -0.2, 0.6, 1.2, 1.9, 0.9, -2.2, -4.4, -4.4}},
    };
    return presets;
}
}  // namespace eqgen
