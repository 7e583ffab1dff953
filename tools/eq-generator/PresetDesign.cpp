// Each preset starts from a minimum-phase response of its tabled magnitude (monotone cubic through the
// tabled points, linear in frequency), with the quoted first four taps placed through the complex cepstrum and
// the response cut to its stated length.  Gauss-Newton steps of least weighted change then make the tabled
// levels, the sum and the alternating sum hold; the taps are rounded to single precision and checked.
#include "PresetDesign.h"

#include "DetMath.h"
#include "Fitter.h"
#include "Interpolation.h"
#include "ResponseMath.h"
#include "Targets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace eqgen
{
namespace
{
// Must be a power of two, since Fft throws on other sizes. TargetDb fills kGrid / 2 + 1 = 8193
// points, and MinimumPhaseCepstrum doubles those back to 16384.
constexpr std::size_t kGrid = 16384;

std::vector<double> TargetDb(const PresetTarget& p)
{
    std::vector<double> x(kPresetFrequency.begin(), kPresetFrequency.end());
    std::vector<double> y(p.levels.begin(), p.levels.end());
    // The gain at 0 Hz is the sum of the taps and the gain at half the sampling rate is their
    // alternating sum. The end levels are therefore taken from those finer figures: for preset 1,
    // 1.4419 gives about 3.18 dB where the table says 3.2.
    y.front() = DetDb(p.sum);
    y.back() = DetDb(p.altSum);
    const MonotoneCubic cubic(x, y);
    std::vector<double> level(kGrid / 2 + 1);
    for (std::size_t k = 0; k <= kGrid / 2; ++k)
        level[k] = cubic(static_cast<double>(k) / static_cast<double>(kGrid));
    return level;
}


std::vector<float> DesignOne(const PresetTarget& p, std::ostringstream& log)
{
    std::vector<double> level = TargetDb(p);
    // From dB to the natural log of the magnitude, which the cepstrum needs: 20 dB becomes 2.3026,
    // a factor of 10.
    for (double& v : level)
        v *= kLn10 / 20.0;
    std::vector<double> cepstrum = MinimumPhaseCepstrum(level);
    std::vector<double> head;
    for (const char* text : p.head)
        head.push_back(ParseFloat(text));
    const std::vector<double> headCepstrum = CepstrumOfHead(head);
    // Tap n depends on coefficients 0 to n alone, so replacing the first four puts the quoted head
    // in place while the rest of the response still follows from it. The magnitude drifts from the
    // target as a result, which the fit below has to make good.
    for (std::size_t i = 0; i < headCepstrum.size(); ++i)
        cepstrum[i] = headCepstrum[i];
    std::vector<double> taps = TapsFromCepstrum(cepstrum, static_cast<std::size_t>(p.support));
    taps.resize(kPresetTaps, 0.0);

    std::vector<bool> pinned(kPresetTaps, false);
    for (std::size_t i = 0; i < head.size(); ++i)
    {
        pinned[i] = true;
        // Overwrites what the recursion gave, so that its rounding does not reach the quoted taps.
        taps[i] = head[i];
    }
    for (std::size_t n = static_cast<std::size_t>(p.support); n < kPresetTaps; ++n)
        pinned[n] = true;
    // The test must come before the casts, because -1 (no such tap) would turn into a huge index.
    if (p.zeroTap >= 0)
    {
        pinned[static_cast<std::size_t>(p.zeroTap)] = true;
        taps[static_cast<std::size_t>(p.zeroTap)] = 0.0;
    }
    std::vector<double> weight(kPresetTaps);
    for (std::size_t n = 0; n < kPresetTaps; ++n)
    {
        // The weight is 1 up to tap 4 and then grows with the square of the distance: 2 at tap 68,
        // 5 at tap 132. Changes to the late taps thus cost more than changes near the start.
        const double t = std::max(0.0, static_cast<double>(n) - 4.0) / 64.0;
        weight[n] = 1.0 + t * t;
    }
    std::vector<Condition> conditions;
    // The two end points are left out here because the sum and alternating-sum conditions already
    // fix them.
    for (std::size_t i = 1; i + 1 < kPresetFrequency.size(); ++i)
        conditions.push_back(MakeLevel(kPresetFrequency[i], p.levels[i], kPresetTaps));
    conditions.push_back(MakeSum(p.sum));
    conditions.push_back(MakeAltSum(p.altSum));
    if (Fit(taps, pinned, weight, conditions) > 1.0)
        throw std::runtime_error("preset " + std::to_string(p.id) + ": figures not met");

    std::vector<float> stored(kPresetTaps);
    for (std::size_t n = 0; n < kPresetTaps; ++n)
        stored[n] = pinned[n] ? static_cast<float>(taps[n]) : static_cast<float>(taps[n]);
    for (std::size_t i = 0; i < head.size(); ++i)
        stored[i] = static_cast<float>(head[i]);

    // Check the stored taps.
    double sum = 0.0;
    double alt = 0.0;
    for (std::size_t n = 0; n < kPresetTaps; ++n)
    {
        sum += stored[n];
        alt += (n % 2 == 0) ? stored[n] : -stored[n];
        const bool mustBeZero = n >= static_cast<std::size_t>(p.support) || static_cast<int>(n) == p.zeroTap;
        // Works in both directions: a nonzero tap beyond the support fails, and so does an exact
        // zero inside it. For preset 1, taps 0 to 248 must be nonzero and 249 to 511 zero.
        if (mustBeZero != (stored[n] == 0.0f))
            throw std::runtime_error("preset " + std::to_string(p.id) + ": zero taps wrong");
        if (n > 0 && std::fabs(stored[n]) >= stored[0])
            throw std::runtime_error("preset " + std::to_string(p.id) + ": tap 0 is not the largest");
    }
    // The figures have four decimals, so 2e-5 stays within their rounding of 5e-5. The test runs
    // on the rounded taps, as rounding to single precision moves the sums slightly.
    if (std::fabs(sum - p.sum) > 2e-5 || std::fabs(alt - p.altSum) > 2e-5)
        throw std::runtime_error("preset " + std::to_string(p.id) + ": sums not met");
    std::vector<double> check(stored.begin(), stored.end());
    for (std::size_t i = 1; i + 1 < kPresetFrequency.size(); ++i)
        if (std::fabs(LevelDb(check, kTwoPi * kPresetFrequency[i]) - p.levels[i]) > 0.01)
            throw std::runtime_error("preset " + std::to_string(p.id) + ": levels not met");
    double largest = 0.0;
    for (std::size_t n = 1; n < kPresetTaps; ++n)
        largest = std::max(largest, static_cast<double>(std::fabs(stored[n])));
    log << "preset " << p.id << " sum " << sum << " alt " << alt << " largest tap after 0: " << largest << "\n";
    return stored;
}
}  // namespace

// The report is assigned after the last preset has passed, so a throw leaves the caller's string
// as it was.
std::vector<std::vector<float>> DesignPresets(std::string& report)
{
    std::ostringstream log;
    std::vector<std::vector<float>> presets;
    for (const PresetTarget& p : PresetTargets())
        presets.push_back(DesignOne(p, log));
    report = log.str();
    return presets;
}
}  // namespace eqgen
