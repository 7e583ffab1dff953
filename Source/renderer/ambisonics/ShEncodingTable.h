// Precomputed spherical-harmonic encoding gains on a whole-degree grid, widened by a source's spread.
#pragma once

#include "renderer/geometry/SphericalDirection.h"

#include <cstddef>
#include <vector>

namespace spatial
{
/** Index of channel − 1 at whole degrees (azimuth, elevation) in a grid with C channels per direction. */
std::size_t GridTableIndex (int azimuthDegree, int elevationDegree, int channelMinusOne, int gridSize, std::size_t channels);

/** Index of the sign of kind 0 (negative azimuth), 1 (negative elevation) or 2 (azimuth beyond 90°). */
std::size_t SymmetryTableIndex (int kind, int channelMinusOne, std::size_t channels);

/** First entry in kShSpreadGains of the row of this order at a spread (degrees) of at least the order's minimum. */
int GetSpreadGainIndex (int order, float spread);

/** Encoding gains of a source by direction and spread, without trigonometry per call.

    Holds every channel but 0 at 91 × 91 whole-degree directions of the first octant, and the signs that mirror
    them into the other octants. Directions are truncated to whole degrees. Built once (allocates about
    (order + 1)² × 33 kB); read-only afterwards and safe to read from any thread, including the audio thread.

    @code
    ShEncodingTable table (3);
    std::vector<float> gains (16);
    table.GetCoefficients (3, SphericalDirection (azimuth, elevation), spreadDegrees, gains);
    @endcode
*/
class ShEncodingTable
{
public:
    static constexpr int kGridSize = 91;

    explicit ShEncodingTable (int maximumOrder);

    int GetMaximumOrder() const { return maximumOrder; }

    /** Writes the (order + 1)² gains of the direction (channel 0 = 1) into gains, widened by the spread in degrees
        once it reaches the order's minimum. Allocates nothing. The order is clamped to the table's (at most 3),
        the spread to [0, 360] and the elevation to ±90°; the azimuth is wrapped when outside [−π, 2π); NaN counts
        as 0. Only min(gains.size(), channels) entries are written; entries past the order's channels become 0. */
    void GetCoefficients (int order, const SphericalDirection& direction, float spread, std::vector<float>& gains) const;

private:
    void FillGrid();
    void FillSymmetryTable();

    int maximumOrder;
    std::size_t channels;
    std::vector<float> grid;
    std::vector<float> signs;
};
} // namespace spatial
