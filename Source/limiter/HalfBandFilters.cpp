/*
 * Designs half-band low-pass filters and runs them as 2x interpolators and decimators.
 * SplitHalfBand parts a design into its centre tap and the taps of the other parity, so the zero
 * taps cost no work. A stage pushes pairs into its history, sums them newest first in BranchSum
 * and calls Settle once per block. Create has to come before Process; Reset drops the signal but
 * keeps the coefficients.
 */
#include "limiter/HalfBandFilters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace spatial
{
namespace
{
double BlackmanHarris7 (double t) noexcept
{
    const double w = 2.0 * std::numbers::pi * t;
    return 0.2712203605850388 - 0.4334446123274422 * std::cos (w) + 0.2180041228929303 * std::cos (2.0 * w)
         - 0.06578534329560609 * std::cos (3.0 * w) + 0.01076186730534183 * std::cos (4.0 * w)
         - 0.0007700127105808265 * std::cos (5.0 * w) + 0.00001368088305992921 * std::cos (6.0 * w);
}

// design stays unscaled with a sum of 1, while center and branch carry the gain. b equals the
// number of branch taps: 7 taps give a = 3, b = 4 and branch taps 0, 2, 4 and 6; 5 taps give a = b
// = 2 and branch taps 1 and 3.
struct Split
{
    std::vector<double> design;
    std::vector<double> branch;
    double center;
    std::size_t a, b;
};

// Centre index a = N / 2; b = a + 1 when N has bit 1 set, else a; the branch keeps the taps whose parity
// differs from a's (the others, centre aside, are 0).
Split SplitHalfBand (std::size_t taps, double gain)
{
    Split split { DesignHalfBandFir (taps), {}, 0.0, taps / 2, (taps & 2) != 0 ? taps / 2 + 1 : taps / 2 };
    split.center = gain * split.design[split.a];
    for (std::size_t i = 0; i < taps; ++i)
        if (i % 2 != split.a % 2)
            split.branch.push_back (gain * split.design[i]);
    return split;
}

Pair BranchSum (const std::vector<double>& branch, const Pair* history) noexcept
{
    Pair sum {};
    for (std::size_t j = 0; j < branch.size(); ++j)
        sum = sum + branch[j] * history[j];
    return sum;
}
} // namespace

std::vector<double> DesignHalfBandFir (std::size_t taps)
{
    std::vector<double> h (taps);
    const double c = (static_cast<double> (taps) - 1.0) / 2.0;
    double sum = 0.0;
    for (std::size_t j = 0; j < taps; ++j)
    {
        const double u = (static_cast<double> (j) - c) / 2.0;
        // A whole u other than 0 keeps this exact 0; the computed sine of a multiple of pi would
        // leave a rounding residue in a tap that SplitHalfBand drops.
        double ideal = 0.0;
        if (u == 0.0)
            ideal = 1.0;
        else if (u != std::round (u))
            ideal = std::sin (std::numbers::pi * u) / (std::numbers::pi * u);
        h[j] = ideal * BlackmanHarris7 (static_cast<double> (j) / (static_cast<double> (taps) - 1.0));
        sum += h[j];
    }
    for (double& tap : h)
        tap /= sum;
    return h;
}

void HalfBandHistory::Create (std::size_t size)
{
    nominalSize = size;
    buffer.assign (kMargin + 2 * nominalSize, Pair {});
    readPosition = Top();
}

void HalfBandHistory::Clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), Pair {});
    readPosition = Top();
}

void HalfBandHistory::Settle() noexcept
{
    // From kMargin upward, another kMargin pushes still stay inside the buffer, so the copy can
    // wait.
    if (readPosition >= kMargin)
        return;
    std::copy_backward (buffer.begin() + static_cast<std::ptrdiff_t> (readPosition),
                        buffer.begin() + static_cast<std::ptrdiff_t> (readPosition + nominalSize),
                        buffer.begin() + static_cast<std::ptrdiff_t> (Top() + nominalSize));
    readPosition = Top();
}

void HalfBandUpsampler::Create (std::size_t taps, double gain)
{
    Split split = SplitHalfBand (taps, gain);
    design = std::move (split.design);
    branch = std::move (split.branch);
    center = split.center;
    // With 7 taps centerIndex is 2: an impulse then leaves the branch at outputs 1, 3, 5 and 7 and
    // the centre tap at output 4, midway between them.
    centerIndex = (split.a + 1) / 2;
    history.Create (split.a + 1);
}

void HalfBandUpsampler::Reset() noexcept
{
    history.Clear();
}

void HalfBandUpsampler::Process (const Pair* input, std::size_t n, Pair* output) noexcept
{
    // Input k is read after outputs up to 2k - 1 are written, so the output must not share the
    // input's memory.
    for (std::size_t k = 0; k < n; ++k)
    {
        history.Push (input[k]);
        const Pair* newest = history.Newest();
        output[2 * k] = center * newest[centerIndex];
        output[2 * k + 1] = BranchSum (branch, newest);
    }
    history.Settle();
}

void HalfBandDownsampler::Create (std::size_t taps, double gain)
{
    Split split = SplitHalfBand (taps, gain);
    design = std::move (split.design);
    branch = std::move (split.branch);
    center = split.center;
    history.Create (split.a + 1);
    centerDelay = PairDelayLine {};
    // With 7 taps b is 4 and the delay is 1: the branch reads inputs 2k + 1 down to 2k - 5, and
    // the centre input 2k - 2 lies in their middle.
    centerDelay.Resize (static_cast<std::uint32_t> ((split.b + 1) / 2 - 1), 0.0);
}

void HalfBandDownsampler::Reset() noexcept
{
    history.Clear();
    centerDelay.Fill (0.0);
}

void HalfBandDownsampler::Process (const Pair* input, std::size_t n, Pair* output) noexcept
{
    for (std::size_t k = 0; k < n; ++k)
    {
        history.Push (input[2 * k + 1]);
        Pair delayed;
        centerDelay.Process (&input[2 * k], &delayed, 1);
        output[k] = BranchSum (branch, history.Newest()) + center * delayed;
    }
    history.Settle();
}
} // namespace spatial
