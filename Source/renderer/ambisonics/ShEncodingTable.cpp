/*
 * Builds a table of encoding gains once and answers each source's request by lookup. The
 * constructor stores gains for whole degrees 0 to 90 in azimuth and elevation, then the mirror
 * signs for the other directions. GetCoefficients bounds the angles, truncates them to whole
 * degrees, folds them into that octant, and multiplies the stored gain by the signs of the mirrors
 * it used, then by a gain per degree n once the spread is wide enough. Filling and reading share
 * the index functions, so a layout change belongs there.
 */
#include "renderer/ambisonics/ShEncodingTable.h"

#include "renderer/ambisonics/LegendreGenerator.h"
#include "renderer/ambisonics/ShMaths.h"
#include "renderer/ambisonics/ShSpreadGainTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace spatial
{
namespace
{
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr int kSpreadTableMaximumOrder = 3;

// Replaces only NaN; an infinity passes through, so SafeAzimuth tests for it and SafeElevation
// clamps it to ±π/2.
float FiniteOrZero (float value)
{
    return std::isnan (value) ? 0.0f : value;
}

// Keeps the direction inside what the grid covers; directions from host data may be anything.
float SafeAzimuth (float azimuth)
{
    azimuth = FiniteOrZero (azimuth);
    if (azimuth >= -kPi && azimuth < 2.0f * kPi)
        return azimuth;
    if (! std::isfinite (azimuth))
        return 0.0f;
    // The remainder lies in [−π, π], so 7 becomes about 0.717; the clamp holds the rounded float
    // to that range.
    const float wrapped = static_cast<float> (std::remainder (static_cast<double> (azimuth), 2.0 * 3.14159265358979323846));
    return std::clamp (wrapped, -kPi, kPi);
}

float SafeElevation (float elevation)
{
    return std::clamp (FiniteOrZero (elevation), -kHalfPi, kHalfPi);
}
} // namespace

// Channels of one direction are adjacent, then come elevations, then azimuths. With 15 stored
// channels (order 3), azimuth 2, elevation 5 and channelMinusOne 3 give 2 × 91 × 15 + 5 × 15 + 3 =
// 2808.
std::size_t GridTableIndex (int azimuthDegree, int elevationDegree, int channelMinusOne, int gridSize, std::size_t channels)
{
    return static_cast<std::size_t> (channelMinusOne)
           + static_cast<std::size_t> (azimuthDegree) * static_cast<std::size_t> (gridSize) * channels
           + static_cast<std::size_t> (elevationDegree) * channels;
}

std::size_t SymmetryTableIndex (int kind, int channelMinusOne, std::size_t channels)
{
    return static_cast<std::size_t> (channelMinusOne) + static_cast<std::size_t> (kind) * channels;
}

int GetSpreadGainIndex (int order, float spread)
{
    // A row holds order + 1 gains, so at order 3 a spread five whole degrees above the minimum
    // starts 20 entries past the order's first row.
    return (order + 1) * (static_cast<int> (spread) - kShMinimumSpread[static_cast<std::size_t> (order)])
           + kShSpreadFirstRow[static_cast<std::size_t> (order)];
}

// Channel 0 is constant and not stored, so order 0 leaves both tables empty. The initialisers
// build on each other, so the members must stay declared in this order.
ShEncodingTable::ShEncodingTable (int maximumOrderToUse)
    : maximumOrder (std::max (0, maximumOrderToUse)),
      channels (GetAmbisonicChannelCount (maximumOrder) - 1),
      grid (channels * kGridSize * kGridSize, 0.0f),
      signs (3 * channels, 0.0f)
{
    FillGrid();
    FillSymmetryTable();
}

void ShEncodingTable::FillGrid()
{
    const LegendreGenerator legendre (maximumOrder, false, false);
    for (int a = 0; a < kGridSize; ++a)
    {
        const float azimuth = static_cast<float> (a) * kRadiansPerDegree;
        for (int e = 0; e < kGridSize; ++e)
        {
            const float elevation = static_cast<float> (e) * kRadiansPerDegree;
            const std::vector<float> values = legendre.Generate (std::sin (elevation));
            for (int n = 1; n <= maximumOrder; ++n)
                for (int m = -n; m <= n; ++m)
                {
                    const float p = values[legendre.GetIndex (n, std::abs (m))];
                    grid[GridTableIndex (a, e, AcnIndex (n, m) - 1, kGridSize, channels)] =
                        Sn3dNormalisation (n, m) * ApplyAzimuthTerm (p, m, azimuth);
                }
        }
    }
}

void ShEncodingTable::FillSymmetryTable()
{
    for (int n = 1; n <= maximumOrder; ++n)
        for (int m = -n; m <= n; ++m)
        {
            const int k = AcnIndex (n, m) - 1;
            // Mirroring azimuth a to 180° − a multiplies cos(ma) by (−1)^m and the sine by the
            // opposite sign. For n = 1, m = −1 that gives +1, as sin 100° = sin 80°.
            const float oddM = (std::abs (m) % 2 == 0) ? 1.0f : -1.0f;
            signs[SymmetryTableIndex (0, k, channels)] = m < 0 ? -1.0f : 1.0f;
            signs[SymmetryTableIndex (1, k, channels)] = ((n + m) % 2 == 0) ? 1.0f : -1.0f;
            signs[SymmetryTableIndex (2, k, channels)] = m < 0 ? -oddM : oddM;
        }
}

void ShEncodingTable::GetCoefficients (int order, const SphericalDirection& direction, float spread,
                                       std::vector<float>& gains) const
{
    order = std::clamp (order, 0, std::min (maximumOrder, kSpreadTableMaximumOrder));
    const float azimuth = SafeAzimuth (direction.azimuth);
    const float elevation = SafeElevation (direction.elevation);

    int wholeAzimuth = static_cast<int> (azimuth * kDegreesPerRadian);
    // 200° becomes −160°, so a = 160 and the grid azimuth is 20, with the signs of kinds 0 and 2
    // applied.
    if (azimuth >= kPi)
        wholeAzimuth -= 360;
    const int wholeElevation = static_cast<int> (elevation * kDegreesPerRadian);

    const int a = std::min (std::abs (wholeAzimuth), 180);
    const int gridAzimuth = a <= 90 ? a : 180 - a;
    const int gridElevation = std::min (std::abs (wholeElevation), 90);

    const std::size_t count = std::min (gains.size(), GetAmbisonicChannelCount (order));
    if (count == 0)
        return;
    gains[0] = 1.0f;
    for (std::size_t k = 1; k < count; ++k)
    {
        const int channel = static_cast<int> (k) - 1;
        float sign = 1.0f;
        if (wholeAzimuth < 0)
            sign = signs[SymmetryTableIndex (0, channel, channels)];
        if (wholeElevation < 0)
            sign *= signs[SymmetryTableIndex (1, channel, channels)];
        if (a > 90)
            sign *= signs[SymmetryTableIndex (2, channel, channels)];
        gains[k] = grid[GridTableIndex (gridAzimuth, gridElevation, channel, kGridSize, channels)] * sign;
    }
    std::fill (gains.begin() + static_cast<std::ptrdiff_t> (count), gains.end(), 0.0f);

    const float safeSpread = std::clamp (FiniteOrZero (spread), 0.0f, 360.0f);
    if (safeSpread < static_cast<float> (kShMinimumSpread[static_cast<std::size_t> (order)]))
        return;
    const int row = GetSpreadGainIndex (order, safeSpread);
    for (std::size_t j = 0; j < count; ++j)
        gains[j] *= kShSpreadGains[static_cast<std::size_t> (row + FloorSqrt (j))];
}
} // namespace spatial
