// Method.  Every response starts from a target magnitude: the family's mean curve through the mean-table
// frequencies plus a smooth random deviation (seeded per response; a straight tilt below fs/96, where 256 taps
// resolve little), with the common top roll-off, a 0 Hz level on the right side of unity gain, and the quoted
// levels and named extremes placed exactly.  The deviations are shifted so that the per-frequency means come out
// as tabled; a response whose mean level would put tap 0 outside the table's range (tap 0 of a minimum-phase
// response is the exponential of its mean log level) is moved back first, and so are those just below the stated
// median of tap 0, which are lifted to it.
//
// Each target is made minimum phase through its complex cepstrum, bent beforehand so that the response cut to
// 256 taps lands near every targeted level.  Where taps are quoted, the first cepstral coefficients are those of
// the quoted head, so the head comes out exactly.  Gauss-Newton steps of least change of the cepstrum (a response
// that stays minimum phase before the cut) then make every held level, sum, tap and last-tap ratio exact in
// double precision; band limits, tap signs and ranges and energy shares become further conditions where a
// response would cross them.  Should that fail, least-change steps on the taps themselves (with a zero reflected
// back inside the unit circle when one left it) are tried.  The levels at fs/768 and fs/192 are held only after
// they came out, a little moved where needed to make their means as tabled, since four held levels below fs/96
// are more than a 256-tap response can follow.  A few passes keep the family's telling members as described:
// the close relatives of 102, 57 and 124, 57 nearest the mean curve, 116 the flattest.
//
// Taps are then rounded to single precision, the quoted ones set from their decimals, and single small tail taps
// moved by one unit in the last place so that exactly the stated number of taps needs nine significant digits.
// The tests check every property again on the committed data.
#include "HpeqDesign.h"

#include "DetMath.h"
#include "Fitter.h"
#include "Interpolation.h"
#include "ResponseMath.h"
#include "Targets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace eqgen
{
namespace
{
constexpr std::size_t kTargetFft = 16384;
constexpr double kMargin = 0.05;       // dB kept inside every named extreme and band limit
constexpr double kBandLow = -2.9;
constexpr double kBandHigh = 7.7;
constexpr double kBandStart = 0.001;
constexpr double kWeightScale = 1e9;
constexpr double kApartDb = 3.4;  // RMS level difference of 150 from its nearest other response
// Tap 0 of the responses from kSqueezeFrom up to kSqueezeTo is moved, in order, into [kSqueezeFloor,
// kSqueezeTo): the median of the family's tap 0 comes out near the stated 1.30 (the later passes that shape the
// telling responses pull a few of them back a little).
constexpr double kSqueezeFrom = 1.22;
constexpr double kSqueezeFloor = 1.30;
constexpr double kSqueezeTo = 1.32;
// Those lifts move the levels above fs/3 only, by this multiple of the wanted change of the mean log level.
constexpr double kMedianLiftShare = 3.2;

struct SplitMix
{
    std::uint64_t state;
    double Uniform()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
    }
    double Between(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    // Roughly normal, unit variance (sum of four uniforms).
    double Normal()
    {
        double sum = 0.0;
        for (int i = 0; i < 4; ++i)
            sum += Uniform();
        return (sum - 2.0) * 1.7320508075688772;
    }
};


struct Design
{
    std::vector<int> ids;
    int id = 0;
    const QuotedResponse* quoted = nullptr;
    bool belowUnit = false;
    std::array<double, kNodeCount> node{};
    std::array<bool, kNodeCount> fixed{};
    std::array<double, kNodeCount> lower{};
    std::array<double, kNodeCount> upper{};
    double lift = 0.5;           // level at 0.40 fs above the level at 5fs/12
    double drop443 = 2.97;
    double drop476 = 10.03;
    double dcOffset = 0.0;       // 0 Hz level relative to fs/1536
    double sumTarget = 0.0;      // 0 = from the 0 Hz level
    double lastTapDb = -70.0;
    bool lastTapFixed = false;
    bool adjustable = true;      // takes part in the mean correction
    std::array<bool, kNodeCount> floating{};  // level follows the target curve but is not forced
    bool sumForced = false;
    std::vector<std::pair<double, double>> extraNodes;  // (frequency, dB): held level and peak
    std::vector<std::pair<double, double>> shapeNodes;  // (frequency, dB): followed by the target curve only
    std::vector<double> taps;
    std::vector<float> stored;
};

double Top40(const Design& d) { return d.node[10] + d.lift; }

// Where a response's tap 0 should lie: inside the table's range, and, from just below the stated median up to
// a little above it, squeezed (in order) into the top of that span, so that the median comes out as stated
// while the mean level of the family, which the tabled means fix, stays where it is.
double Tap0Goal(double tap0)
{
    if (tap0 > 1.46)
        return 1.46;
    if (tap0 < 0.72)
        return 0.72;
    if (tap0 >= kSqueezeFrom && tap0 < kSqueezeTo)
        return kSqueezeFloor + (tap0 - kSqueezeFrom) * (kSqueezeTo - kSqueezeFloor) / (kSqueezeTo - kSqueezeFrom);
    return tap0;
}

double DcLevel(const Design& d)
{
    if (d.sumTarget != 0.0)
        return DetDb(d.sumTarget);
    return d.node[0] + d.dcOffset;
}

// Target level (dB) on the grid k / n, k = 0 .. n/2: monotone cubic in log frequency through the nodes.
std::vector<double> TargetDb(const Design& d, std::size_t n)
{
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 10; ++i)
        points.emplace_back(kNodeFrequency[i], d.node[i]);
    points.emplace_back(kRollOffBase, Top40(d));
    points.emplace_back(kNodeFrequency[10], d.node[10]);
    points.emplace_back(kRollOffFirst, Top40(d) - d.drop443);
    points.emplace_back(kRollOffSecond, Top40(d) - d.drop476);
    points.emplace_back(0.5, d.node[11]);
    for (const auto& extra : d.extraNodes)
        points.push_back(extra);
    for (const auto& shape : d.shapeNodes)
        points.push_back(shape);
    std::sort(points.begin(), points.end());
    const std::size_t m = points.size();
    std::vector<double> x(m);
    std::vector<double> y(m);
    for (std::size_t i = 0; i < m; ++i)
    {
        x[i] = DetLog(points[i].first);
        y[i] = points[i].second;
    }
    const MonotoneCubic cubic(x, y);
    const double dc = DcLevel(d);
    const double f0 = points[0].first;
    std::vector<double> level(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k)
    {
        const double f = static_cast<double>(k) / static_cast<double>(n);
        if (f < f0)
        {
            const double t = f / f0;
            level[k] = dc + (y[0] - dc) * t * t * (3.0 - 2.0 * t);
        }
        else
            level[k] = cubic(DetLog(f));
    }
    return level;
}

std::vector<double> NaturalCepstrum(const Design& d)
{
    std::vector<double> level = TargetDb(d, kTargetFft);
    for (double& v : level)
        v *= kLn10 / 20.0;
    return MinimumPhaseCepstrum(level);
}

std::vector<double> QuotedHead(const Design& d)
{
    std::vector<double> head;
    if (d.quoted)
        for (const char* text : d.quoted->head)
            head.push_back(ParseFloat(text));
    if (d.id == kTap0HighestId)
        head.push_back(static_cast<float>(kTap0Highest));
    return head;
}

std::vector<double> NaturalTaps(const Design& d)
{
    std::vector<double> cepstrum = NaturalCepstrum(d);
    const std::vector<double> head = QuotedHead(d);
    if (!head.empty())
    {
        const std::vector<double> headCepstrum = CepstrumOfHead(head);
        for (std::size_t i = 0; i < headCepstrum.size(); ++i)
            cepstrum[i] = headCepstrum[i];
    }
    return TapsFromCepstrum(cepstrum, kHpeqTaps);
}

struct Measured
{
    bool minimumPhase = false;
    double bandMin = 0.0;
    double bandMax = 0.0;
    double bandMinFrequency = 0.0;
    double bandMaxFrequency = 0.0;
};

Measured Measure(const std::vector<double>& taps)
{
    Measured m;
    bool resolved = false;
    double minMagnitude = 0.0;
    const int winding = WindingNumber(taps, 1u << 17, resolved, minMagnitude);
    m.minimumPhase = resolved && winding == 0 && minMagnitude > 1e-6;
    const std::size_t n = kTargetFft;
    const std::vector<Cx> response = DenseResponse(taps, n);
    m.bandMin = 1e9;
    m.bandMax = -1e9;
    const auto first = static_cast<std::size_t>(std::ceil(kBandStart * n));
    const auto last = static_cast<std::size_t>(std::floor(kRollOffBase * n));
    for (std::size_t k = first; k <= last; ++k)
    {
        const double db = 10.0 * DetLog10(response[k].re * response[k].re + response[k].im * response[k].im);
        const double f = static_cast<double>(k) / static_cast<double>(n);
        if (db < m.bandMin)
        {
            m.bandMin = db;
            m.bandMinFrequency = f;
        }
        if (db > m.bandMax)
        {
            m.bandMax = db;
            m.bandMaxFrequency = f;
        }
    }
    return m;
}

double SumOf(const std::vector<double>& taps)
{
    double sum = 0.0;
    for (double t : taps)
        sum += t;
    return sum;
}

double AltSumOf(const std::vector<double>& taps)
{
    double sum = 0.0;
    for (std::size_t n = 0; n < taps.size(); ++n)
        sum += (n % 2 == 0) ? taps[n] : -taps[n];
    return sum;
}

void ClampNodes(Design& d)
{
    for (int i = 0; i < kNodeCount; ++i)
        if (!d.fixed[i])
            d.node[i] = std::clamp(d.node[i], d.lower[i], d.upper[i]);
    if (d.fixed[11])
        return;
    // fs/2 must lie 16.9 to 19.4 dB below the level at 0.40 fs.
    const double top = Top40(d);
    d.node[11] = std::clamp(d.node[11], std::max(top - 19.3, d.lower[11]), std::min(top - 17.0, d.upper[11]));
}

std::vector<Condition> Conditions(const Design& d, const std::vector<double>& taps)
{
    std::vector<Condition> c;
    for (int i = 0; i < 11; ++i)
        if (!d.floating[i])
            c.push_back(MakeLevel(kNodeFrequency[i], d.node[i], kHpeqTaps));
    const double alt = AltSumOf(taps);
    c.push_back(MakeAltSum((alt < 0.0 ? -1.0 : 1.0) * DetFromDb(d.node[11])));
    c.push_back(MakeLevel(kRollOffBase, Top40(d), kHpeqTaps));
    c.push_back(MakeLevel(kRollOffFirst, Top40(d) - d.drop443, kHpeqTaps));
    c.push_back(MakeLevel(kRollOffSecond, Top40(d) - d.drop476, kHpeqTaps));
    if (d.sumTarget != 0.0 || d.sumForced)
        c.push_back(MakeSum(d.sumTarget != 0.0 ? d.sumTarget : DetFromDb(DcLevel(d))));
    if (!d.lastTapFixed)
    {
        const double sign = taps[kHpeqTaps - 1] < 0.0 ? -1.0 : 1.0;
        c.push_back(MakeTapRatio(kHpeqTaps - 1, sign * DetFromDb(d.lastTapDb)));
    }
    for (const auto& extra : d.extraNodes)
    {
        c.push_back(MakeLevel(extra.first, extra.second, kHpeqTaps));
        c.push_back(MakePeakSlope(extra.first, kHpeqTaps));
    }
    return c;
}

// The target curve, bent so that its minimum-phase response cut to 256 taps (with the quoted head in place)
// lands near every targeted level; the fit then has only small corrections to make.
Design Predistorted(const Design& d)
{
    Design shaped = d;
    shaped.sumTarget = 0.0;
    shaped.dcOffset = DcLevel(d) - d.node[0];
    for (int round = 0; round < 8; ++round)
    {
        const std::vector<double> taps = NaturalTaps(shaped);
        const double top = LevelDb(taps, kTwoPi * kRollOffBase);
        const double first = LevelDb(taps, kTwoPi * kRollOffFirst);
        const double second = LevelDb(taps, kTwoPi * kRollOffSecond);
        const double node0Error = d.node[0] - LevelDb(taps, kTwoPi * kNodeFrequency[0]);
        for (int i = 0; i < 11; ++i)
            shaped.node[i] += d.node[i] - LevelDb(taps, kTwoPi * kNodeFrequency[i]);
        shaped.node[11] += d.node[11] - DetDb(std::fabs(AltSumOf(taps)));
        shaped.dcOffset += (DcLevel(d) - DetDb(std::fabs(SumOf(taps)))) - node0Error;
        const double topError = Top40(d) - top;
        shaped.lift += topError - (d.node[10] - LevelDb(taps, kTwoPi * kNodeFrequency[10]));
        shaped.drop443 -= (Top40(d) - d.drop443 - first) - topError;
        shaped.drop476 -= (Top40(d) - d.drop476 - second) - topError;
        for (std::size_t e = 0; e < d.extraNodes.size(); ++e)
            shaped.extraNodes[e].second += d.extraNodes[e].second - LevelDb(taps, kTwoPi * d.extraNodes[e].first);
    }
    return shaped;
}

// Fits the design's conditions, adding band limits where needed; returns an empty string or a reason.
// A band limit that a response crosses becomes a level held (as a local extreme) at the worst point; an
// earlier one close by moves there instead.  Returns whether a condition was added.
bool HoldBand(const Measured& m, const Design& d, std::vector<Condition>& extra)
{
    const bool peakHeld = !d.extraNodes.empty();
    const double peakCap = peakHeld ? kPeakDb : kBandHigh - kMargin;
    bool added = false;
    auto hold = [&](double frequency, double db) {
        for (std::size_t e = 0; e < extra.size(); ++e)
            if (extra[e].kind == Condition::Kind::LevelDb && std::fabs(extra[e].omega / kTwoPi - frequency) < 0.0008)
            {
                extra.erase(extra.begin() + static_cast<long>(e), extra.begin() + static_cast<long>(e) + 2);
                break;
            }
        extra.push_back(MakeLevel(frequency, db, kHpeqTaps));
        extra.push_back(MakePeakSlope(frequency, kHpeqTaps));
        added = true;
    };
    if (m.bandMin < kBandLow + 0.01)
        hold(m.bandMinFrequency, kBandLow + kMargin);
    if (m.bandMax > peakCap + (peakHeld ? 1e-4 : 0.0))
        hold(m.bandMaxFrequency, peakCap - (peakHeld ? 0.02 : 0.0));
    return added;
}

// Strategies: least change, with late taps increasingly dearer from strategy 1 on.
std::string FitDesignWith(Design& d, const Design& shaped, int strategy)
{
    std::vector<double> taps = NaturalTaps(shaped);
    if (d.sumTarget != 0.0 && std::fabs(SumOf(taps) - d.sumTarget) > 0.02)
    {
        // A deep bass notch is a nearly constant tail of the opposite sign: start from one.
        std::vector<double> shape(kHpeqTaps, 0.0);
        double total = 0.0;
        for (std::size_t n = 16; n < kHpeqTaps; ++n)
        {
            const double x = static_cast<double>(n - 16) / static_cast<double>(kHpeqTaps - 16);
            shape[n] = (1.0 - x) * (1.0 - x);
            total += shape[n];
        }
        const double missing = d.sumTarget - SumOf(taps);
        for (std::size_t n = 16; n < kHpeqTaps; ++n)
            taps[n] += missing * shape[n] / total;
    }
    std::vector<bool> pinned(kHpeqTaps, false);
    const std::vector<double> head = QuotedHead(d);
    for (std::size_t i = 0; i < head.size(); ++i)
    {
        pinned[i] = true;
        taps[i] = head[i];
    }
    if (d.lastTapFixed)
    {
        pinned[kHpeqTaps - 1] = true;
        taps[kHpeqTaps - 1] = ParseFloat(d.quoted->last);
    }
    std::vector<double> weight(kHpeqTaps);
    const double start = static_cast<double>(std::max<std::size_t>(head.size(), 1));
    for (std::size_t n = 0; n < kHpeqTaps; ++n)
    {
        constexpr std::array<double, 6> scales = {kWeightScale, 256.0, 128.0, 64.0, 32.0, 16.0};
        const double scale = scales[static_cast<std::size_t>(strategy)];
        const double t = std::max(0.0, static_cast<double>(n) - start) / scale;
        weight[n] = 1.0 + t * t;
    }
    std::vector<Condition> extra;
    for (int attempt = 0; attempt < 24; ++attempt)
    {
        std::vector<Condition> all = Conditions(d, taps);
        all.insert(all.end(), extra.begin(), extra.end());
        const double worst = Fit(taps, pinned, weight, all);
        d.taps = taps;
        if (worst > 1.0)
        {
            std::ostringstream why;
            why << "conditions not met (worst " << worst << ", attempt " << attempt << ") nodes";
            for (double v : d.node)
                why << " " << v;
            why << " dc " << DcLevel(d) << " levels";
            for (double f : kNodeFrequency)
                why << " " << LevelDb(taps, kTwoPi * f);
            why << " sum " << SumOf(taps) << " tap0 " << taps[0] << " extra";
            for (const Condition& c : extra)
                why << " (" << c.omega / kTwoPi << ", " << c.target << ")";
            const std::vector<double> natural = NaturalTaps(shaped);
            why << " natural";
            for (double f : kNodeFrequency)
                why << " " << LevelDb(natural, kTwoPi * f);
            why << " sum " << SumOf(natural) << " shaped";
            for (double v : shaped.node)
                why << " " << v;
            return why.str();
        }
        const Measured m = Measure(taps);
        if (!m.minimumPhase)
        {
            if (!head.empty())
            {
                std::ostringstream why;
                std::vector<double> natural = NaturalTaps(shaped);
                why << "not minimum phase (attempt " << attempt << ", natural " << Measure(natural).minimumPhase << ") nodes";
                for (double v : d.node)
                    why << " " << v;
                why << " dc " << DcLevel(d) << " natural levels";
                for (double f : kNodeFrequency)
                    why << " " << LevelDb(natural, kTwoPi * f);
                why << " sum " << SumOf(natural) << " last " << natural[255] << " change";
                for (std::size_t n = 0; n < kHpeqTaps; n += 16)
                    why << " " << taps[n] - natural[n];
                return why.str();
            }
            taps = ReflectToMinimumPhase(taps);
            continue;
        }
        bool added = false;
        if (HoldBand(m, d, extra))
            added = true;
        if (!added)
        {
            d.taps = taps;
            return {};
        }
    }
    return "band limits not met";
}

// Taps 1 to 4 must alternate +, -, +, - and taps 1 to 255 stay inside the table's range: where they do not,
// the tap is held just inside.
bool HoldTaps(const std::vector<double>& taps, std::vector<Condition>& extra)
{
    bool added = false;
    for (std::size_t n = 1; n <= 4; ++n)
    {
        const double sign = n % 2 == 1 ? 1.0 : -1.0;
        if (taps[n] * sign < 0.004)
        {
            extra.push_back(MakeTap(n, sign * 0.006));
            added = true;
        }
    }
    double total = 0.0;
    double from8 = 0.0;
    double from32 = 0.0;
    for (std::size_t n = 0; n < kHpeqTaps; ++n)
    {
        total += taps[n] * taps[n];
        from8 += n >= 8 ? taps[n] * taps[n] : 0.0;
        from32 += n >= 32 ? taps[n] * taps[n] : 0.0;
    }
    if (from8 / total > 1.0 - 0.9688 - 0.0003)
    {
        extra.push_back(MakeTailEnergy(8, 1.0 - 0.9688 - 0.0006));
        added = true;
    }
    if (from32 / total > 1.0 - 0.9941 - 0.0001)
    {
        extra.push_back(MakeTailEnergy(32, 1.0 - 0.9941 - 0.0002));
        added = true;
    }
    for (std::size_t n = 1; n < kHpeqTaps; ++n)
    {
        if (taps[n] > 0.530628 - 0.002)
        {
            extra.push_back(MakeTap(n, 0.530628 - 0.004));
            added = true;
        }
        if (taps[n] < -0.485338 + 0.002)
        {
            extra.push_back(MakeTap(n, -0.485338 + 0.004));
            added = true;
        }
    }
    return added;
}

// Least change of the complex cepstrum: minimum phase by construction (checked after the cut to 256 taps).
std::string FitDesignCepstral(Design& d, const Design& shaped)
{
    std::vector<double> cepstrum = NaturalCepstrum(shaped);
    const std::vector<double> head = QuotedHead(d);
    if (!head.empty())
    {
        const std::vector<double> headCepstrum = CepstrumOfHead(head);
        for (std::size_t i = 0; i < headCepstrum.size(); ++i)
            cepstrum[i] = headCepstrum[i];
    }
    cepstrum.resize(kHpeqTaps);
    std::vector<Condition> extra;
    std::vector<double> taps = TapsFromCepstrum(cepstrum, kHpeqTaps);
    for (int attempt = 0; attempt < 24; ++attempt)
    {
        std::vector<Condition> all = Conditions(d, taps);
        if (d.lastTapFixed)
            all.push_back(MakeTap(kHpeqTaps - 1, ParseFloat(d.quoted->last)));
        all.insert(all.end(), extra.begin(), extra.end());
        const double worst = FitCepstrum(cepstrum, head.size(), kHpeqTaps, all);
        taps = TapsFromCepstrum(cepstrum, kHpeqTaps);
        d.taps = taps;
        if (worst > 1.0)
        {
            std::ostringstream why;
            why << "cepstral fit: conditions not met (attempt " << attempt << "):";
            for (const Condition& c : all)
            {
                why << " [" << static_cast<int>(c.kind) << " " << c.omega / kTwoPi << " " << c.target << " ";
                if (c.kind == Condition::Kind::LevelDb)
                    why << LevelDb(taps, c.omega);
                else if (c.kind == Condition::Kind::Sum)
                    why << SumOf(taps);
                else if (c.kind == Condition::Kind::AltSum)
                    why << AltSumOf(taps);
                else if (c.kind == Condition::Kind::TailEnergy)
                    why << "energy";
                else
                    why << taps[c.tap];
                why << "]";
            }
            return why.str();
        }
        const Measured m = Measure(taps);
        if (!m.minimumPhase)
            return "cepstral fit: not minimum phase";
        bool added = HoldTaps(taps, extra);
        if (HoldBand(m, d, extra))
            added = true;
        if (!added)
            return {};
    }
    return "cepstral fit: limits not met";
}

std::string FitDesign(Design& d)
{
    const Design shaped = Predistorted(d);
    std::string reasons = FitDesignCepstral(d, shaped);
    if (reasons.empty())
        return {};
    for (int strategy = 0; strategy < 12; ++strategy)
    {
        const std::string reason = FitDesignWith(d, strategy < 6 ? shaped : d, strategy % 6);
        if (reason.empty())
            return {};
        reasons += "; " + reason;
    }
    return reasons;
}

int SignificantDigits(float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    int digits = 0;
    bool leading = true;
    for (char* p = buffer; p < result.ptr; ++p)
    {
        if (*p == 'e')
            break;
        if (*p < '0' || *p > '9')
            continue;
        if (leading && *p == '0')
            continue;
        leading = false;
        ++digits;
    }
    return digits;
}

}  // namespace

std::vector<HpeqResponse> DesignHpeqTable(std::string& report)
{
    // Responses in order of their first id.
    std::map<int, std::vector<int>> byFirst;
    std::set<int> grouped;
    for (const auto& group : SharingGroups())
    {
        byFirst[group.front()] = group;
        grouped.insert(group.begin(), group.end());
    }
    for (int id = 1; id <= kIdCount; ++id)
        if (!grouped.count(id))
            byFirst[id] = {id};
    std::vector<Design> designs;
    std::map<int, std::size_t> indexOf;
    const std::set<int> below(IdsBelowUnitGain().begin(), IdsBelowUnitGain().end());
    for (const auto& entry : byFirst)
    {
        Design d;
        d.ids = entry.second;
        d.id = entry.first;
        d.belowUnit = below.count(d.id) != 0;
        for (const auto& q : QuotedResponses())
            if (q.id == d.id)
                d.quoted = &q;
        indexOf[d.id] = designs.size();
        designs.push_back(d);
    }

    // Random smooth deviations around the mean curve, correlated more tightly where nodes lie close together.
    constexpr std::array<double, kNodeCount> correlation = {0.0, 0.92, 0.85, 0.7, 0.6, 0.5, 0.5, 0.5, 0.5, 0.5,
        0.6, 0.0};
    for (Design& d : designs)
    {
        SplitMix rng{0x7E55A21Dull * 1000003ull + static_cast<std::uint64_t>(d.id)};
        // Below fs/96 a 256-tap response can only tilt and lift: the deviation is a straight line there.
        const double offset = 1.1 * rng.Normal();
        const double tilt = 0.7 * rng.Normal();
        double deviation = 0.0;
        for (int i = 0; i < 11; ++i)
        {
            if (i <= 3)
                deviation = offset + tilt * i / 3.0;
            else
            {
                const double sigma = (kNodeHighest[i] - kNodeLowest[i]) / 6.5;
                const double rho = correlation[i];
                deviation = rho * deviation + std::sqrt(1.0 - rho * rho) * sigma * rng.Normal();
            }
            d.node[i] = kNodeMean[i] + deviation;
        }
        d.lift = rng.Between(0.3, 0.8);
        d.node[11] = Top40(d) - rng.Between(17.2, 19.1);
        d.drop443 = rng.Between(2.75, 3.19);
        d.drop476 = rng.Between(9.74, 10.32);
        d.dcOffset = rng.Between(-0.15, 0.05);
        for (int i = 0; i < kNodeCount; ++i)
        {
            d.lower[i] = kNodeLowest[i] + kMargin;
            d.upper[i] = kNodeHighest[i] - kMargin;
            if (i >= 1 && i <= 9)
            {
                d.lower[i] = std::max(d.lower[i], kBandLow + kMargin);
                d.upper[i] = std::min(d.upper[i], kBandHigh - kMargin);
            }
        }
        // Keep 0 Hz on its side of unity gain without a deep notch between 0 Hz and fs/1536.
        if (d.quoted)
        {
        }
        else if (d.belowUnit)
        {
            d.upper[0] = std::min(d.upper[0], -0.3);
            d.upper[1] = std::min(d.upper[1], 0.8);
        }
        else
            d.lower[0] = std::max(d.lower[0], 0.45);
        d.lastTapDb = rng.Between(-90.0, -61.0);
    }

    // Quoted responses: levels where quoted, straight lines in log frequency between them elsewhere.
    for (Design& d : designs)
    {
        if (!d.quoted)
            continue;
        d.adjustable = false;
        d.sumTarget = d.quoted->sum;
        if (!d.quoted->levelsQuoted)
            continue;
        for (std::size_t q = 0; q < kQuotedLevelNodes.size(); ++q)
        {
            d.node[kQuotedLevelNodes[q]] = d.quoted->levels[q + 1];
            d.fixed[kQuotedLevelNodes[q]] = true;
        }
        for (int i : {1, 3, 4, 6})
        {
            const int a = i - 1;
            int b = i + 1;
            while (!d.fixed[b])
                ++b;
            const double t = (DetLog(kNodeFrequency[i]) - DetLog(kNodeFrequency[a])) /
                             (DetLog(kNodeFrequency[b]) - DetLog(kNodeFrequency[a]));
            d.node[i] = d.node[a] + t * (d.node[b] - d.node[a]);
            d.fixed[i] = true;
            d.floating[i] = true;
        }
        d.lift = 0.5;
        d.drop443 = 2.97;
        d.drop476 = 10.03;
        d.lastTapFixed = true;
    }

    // Fixed 0 Hz gains.
    designs[indexOf.at(6)].sumTarget = kSumLowest;
    designs[indexOf.at(137)].sumTarget = kSumHighest;

    // Named extremes: the owner takes the value, its neighbours lean the same way.
    for (int i = 0; i < kNodeCount; ++i)
    {
        for (int side = 0; side < 2; ++side)
        {
            const int owner = side == 0 ? kNodeLowestId[i] : kNodeHighestId[i];
            const double value = side == 0 ? kNodeLowest[i] : kNodeHighest[i];
            Design& d = designs[indexOf.at(owner)];
            const double shift = value - d.node[i];
            // The deep 0 Hz notch of the lowest response at fs/1536 is narrow: its neighbours stay put.
            if (!d.fixed[i] && d.sumTarget == 0.0)
            {
                for (int j = std::max(0, i - 3); j <= std::min(10, i + 3); ++j)
                {
                    const int distance = std::abs(j - i);
                    const double lean = j <= 4 ? std::max(0.0, 1.0 - 0.15 * distance)
                                               : (distance == 1 ? 0.5 : distance == 2 ? 0.2 : 0.0);
                    if (j != i && !d.fixed[j])
                        d.node[j] += lean * shift;
                }
            }
            d.node[i] = value;
            d.fixed[i] = true;
            d.floating[i] = false;
        }
    }
    // Between fs/1536 and fs/96 a 256-tap response has too little resolution for four forced levels: the
    // levels at fs/768 and fs/192 follow the curve, and their means are corrected below by moving the curves.
    for (Design& d : designs)
        for (int i : {1, 3})
            if (!d.fixed[i])
                d.floating[i] = true;

    // Close relatives: the generic 103 and 104 near 102, 53 near 57, 123 near 124.
    auto relative = [&](int id, int of, double sigma) {
        Design& d = designs[indexOf.at(id)];
        const Design& base = designs[indexOf.at(of)];
        SplitMix rng{0x51B1ull * 7919ull + static_cast<std::uint64_t>(id)};
        for (int i = 0; i < 11; ++i)
            if (!d.fixed[i])
                d.node[i] = base.node[i] + sigma * rng.Normal();
        if (!d.fixed[11])
            d.node[11] = base.node[11] + sigma * rng.Normal();
        d.lift = base.lift;
        d.drop443 = base.drop443;
        d.drop476 = base.drop476;
        d.dcOffset = base.sumTarget != 0.0 ? DetDb(base.sumTarget) - base.node[0] : base.dcOffset;
    };
    relative(103, 102, 0.2);
    relative(104, 103, 0.1);
    relative(53, 57, 0.25);
    relative(123, 124, 0.25);

    for (Design& d : designs)
        ClampNodes(d);

    // Ids 1 and 152 have their first three taps given, and so their broad tilt (the first cepstral
    // coefficients): their levels are taken from the response that those taps and the random target make,
    // with the bass moved to meet the given 0 Hz gain.
    for (int id : {1, 152})
    {
        Design& d = designs[indexOf.at(id)];
        d.adjustable = false;
        for (int round = 0; round < 4; ++round)
        {
            Design plain = d;
            plain.sumTarget = 0.0;
            const std::vector<double> taps = NaturalTaps(plain);
            for (int i = 0; i < 11; ++i)
                d.node[i] = LevelDb(taps, kTwoPi * kNodeFrequency[i]);
            d.node[11] = DetDb(std::fabs(AltSumOf(taps)));
            const double top = LevelDb(taps, kTwoPi * kRollOffBase);
            d.lift = top - d.node[10];
            d.drop443 = top - LevelDb(taps, kTwoPi * kRollOffFirst);
            d.drop476 = top - LevelDb(taps, kTwoPi * kRollOffSecond);
            d.dcOffset = DetDb(SumOf(taps)) - d.node[0];
        }
        d.drop443 = std::clamp(d.drop443, 2.75, 3.19);
        d.drop476 = std::clamp(d.drop476, 9.74, 10.32);
        const double bassShift = DcLevel(d) - (d.node[0] + d.dcOffset);
        constexpr std::array<double, 5> share = {1.0, 1.0, 0.8, 0.5, 0.2};
        for (std::size_t i = 0; i < share.size(); ++i)
            d.node[i] += share[i] * bassShift;
        for (int i = 0; i < kNodeCount; ++i)
            if (d.node[i] < d.lower[i] || d.node[i] > d.upper[i])
                throw std::runtime_error("id " + std::to_string(id) + " leaves the table's extremes");
    }

    // Responses whose tap 0 is given follow Jensen's rule: ln tap0 is the mean of ln|H|, so their whole
    // level is set by it; they stay out of the mean correction.
    for (int id : {kTap0HighestId})
    {
        Design& d = designs[indexOf.at(id)];
        d.adjustable = false;
        const double wanted = DetLog(QuotedHead(d)[0]);
        if (d.sumTarget != 0.0)
        {
            // The 0 Hz gain is given too: the lowest nodes stay near it, the rest of the band carries the level.
            const double dc = DcLevel(d);
            for (int i = 0; i <= 3; ++i)
                d.node[i] = dc + 0.1 + 0.1 * i;
        }
        const int firstShifted = d.sumTarget != 0.0 ? 4 : 0;
        for (int round = 0; round < 6; ++round)
        {
            const double shiftDb = (wanted - NaturalCepstrum(d)[0]) * 20.0 / kLn10;
            for (int i = firstShifted; i < kNodeCount; ++i)
                if (!d.fixed[i])
                    d.node[i] += shiftDb;
            ClampNodes(d);
        }
    }

    // Mean correction: shift the free nodes so that the per-frequency means are the tabled ones.  A response
    // whose mean level would put its tap 0 (Jensen) outside the table's range is moved back and then held.
    std::set<int> lifted;  // held only until the means are met: later passes shape them like any other
    for (int pass = 0; pass < 6; ++pass)
    {
    for (int round = 0; round < 200; ++round)
    {
        double largest = 0.0;
        for (int i = 0; i < kNodeCount; ++i)
        {
            double total = 0.0;
            int free = 0;
            for (const Design& d : designs)
            {
                total += d.node[i];
                if (d.adjustable && !d.fixed[i])
                    ++free;
            }
            const double shift = (kNodeMean[i] * static_cast<double>(designs.size()) - total) / free;
            largest = std::max(largest, std::fabs(shift));
            for (Design& d : designs)
                if (d.adjustable && !d.fixed[i])
                    d.node[i] += shift;
            for (Design& d : designs)
                ClampNodes(d);
        }
        if (largest < 1e-12)
            break;
    }
    bool moved = false;
    for (Design& d : designs)
    {
        if (!d.adjustable)
            continue;
        const double tap0 = DetExp(NaturalCepstrum(d)[0]);
        const double limit = Tap0Goal(tap0);
        if (limit == tap0)
            continue;
        if (tap0 >= 0.72 && tap0 <= 1.46)
        {
            lifted.insert(d.id);
            // Lifted towards the median above fs/3 only, outside the span over which the family's shapes are
            // compared; that span is a third of the band, so it moves three times as far.
            const double shiftDb = DetDb(limit / tap0) * kMedianLiftShare;
            for (int i = 10; i < kNodeCount; ++i)
                if (!d.fixed[i])
                    d.node[i] += shiftDb;
        }
        else
        {
            const double shiftDb = DetDb(limit / tap0) * 1.05;
            for (int i = 0; i < kNodeCount; ++i)
                if (!d.fixed[i])
                    d.node[i] += shiftDb;
        }
        ClampNodes(d);
        d.adjustable = false;
        moved = true;
    }
    if (!moved)
        break;
    }
    for (int i = 0; i < kNodeCount; ++i)
    {
        double total = 0.0;
        for (const Design& d : designs)
            total += d.node[i];
        if (std::fabs(total / static_cast<double>(designs.size()) - kNodeMean[i]) > 1e-6)
            throw std::runtime_error("mean of the target levels cannot be met");
    }
    for (Design& d : designs)
        if (lifted.count(d.id) != 0)
            d.adjustable = true;

    // 0 Hz on the right side of unity gain.
    for (Design& d : designs)
    {
        if (d.sumTarget != 0.0)
            continue;
        const double dc = DcLevel(d);
        if (d.belowUnit && dc > -0.15)
            d.dcOffset = -0.15 - d.node[0];
        if (!d.belowUnit && dc < 0.15)
            d.dcOffset = 0.15 - d.node[0];
    }

    // Last taps: the two named extremes, and enough of the others above -60 dB.
    designs[indexOf.at(98)].lastTapDb = kLastTapHighestDb;
    designs[indexOf.at(145)].lastTapDb = kLastTapLowestDb;
    {
        int above = 0;
        for (const Design& d : designs)
        {
            if (d.lastTapFixed)
            {
                const double ratio = std::fabs(ParseFloat(d.quoted->last) / ParseFloat(d.quoted->head[0]));
                above += DetDb(ratio) > -60.0 ? 1 : 0;
            }
            else if (d.id == 98)
                ++above;
        }
        SplitMix rng{0xA11CEull};
        while (above < kLastTapsAboveMinus60)
        {
            Design& d = designs[static_cast<std::size_t>(rng.Uniform() * static_cast<double>(designs.size()))];
            if (d.lastTapFixed || d.id == 98 || d.id == 145 || d.lastTapDb > -60.0)
                continue;
            d.lastTapDb = rng.Between(-59.5, -54.3);
            ++above;
        }
    }

    // The largest boost of the table.
    designs[indexOf.at(113)].extraNodes.emplace_back(kPeakFrequency, kPeakDb);

    // Close relatives follow the levels that their model actually came out with: 103 and 104 stay nearer to
    // 102 and to each other than to any headset, 53 stays near 57 but on the far side from the mean (57 is the
    // response nearest the mean), 123 stays near 124.
    auto follow = [&](int id, int of, double spread, double away) {
        Design base = designs[indexOf.at(of)];
        if (!FitDesign(base).empty())
            throw std::runtime_error("relative's model cannot be fitted");
        Design& d = designs[indexOf.at(id)];
        SplitMix rng{0xF0110ull * 7919ull + static_cast<std::uint64_t>(id)};
        for (int i = 0; i < kNodeCount; ++i)
        {
            const double level =
                i == 11 ? DetDb(std::fabs(AltSumOf(base.taps))) : LevelDb(base.taps, kTwoPi * kNodeFrequency[i]);
            const double side = level >= kNodeMean[i] ? 1.0 : -1.0;
            const double value = level + away * side + spread * rng.Normal();
            if (!d.fixed[i])
                d.node[i] = std::clamp(value, d.lower[i], d.upper[i]);
        }
        ClampNodes(d);
        // Between the nodes the curve follows the model's own shape.
        d.shapeNodes.clear();
        if (away == 0.0)
            for (int k = 0; k < 48; ++k)
            {
                const double f = DetExp(DetLog(1.0 / 700.0) + (DetLog(0.38) - DetLog(1.0 / 700.0)) * k / 47.0);
                bool nearNode = false;
                for (double nodeFrequency : kNodeFrequency)
                    nearNode = nearNode || std::fabs(f / nodeFrequency - 1.0) < 0.06;
                if (!nearNode && std::fabs(f / kRollOffBase - 1.0) >= 0.06)
                    d.shapeNodes.emplace_back(f, LevelDb(base.taps, kTwoPi * f) + 0.5 * spread * rng.Normal());
            }
    };
    follow(103, 102, 0.10, 0.0);
    follow(104, 103, 0.05, 0.0);
    follow(53, 57, 0.10, 0.25);
    follow(123, 124, 0.20, 0.25);

    std::ostringstream log;
    for (Design& d : designs)
        d.taps = NaturalTaps(d);
    std::vector<bool> refit(designs.size(), true);
    std::map<int, std::string> failures;
    std::set<int> placed = {53, 103, 104, 123};  // kept where the passes for the telling responses put them
    auto fitMarked = [&] {
        for (std::size_t r = 0; r < designs.size(); ++r)
        {
            if (!refit[r])
                continue;
            const std::string reason = FitDesign(designs[r]);
            if (!reason.empty())
                failures[designs[r].id] = reason;
            else
                failures.erase(designs[r].id);
        }
        std::fill(refit.begin(), refit.end(), false);
    };
    // Fit, then hold floating levels that left the extremes, and 0 Hz gains on the wrong side of 1.
    for (int round = 0; round < 6; ++round)
    {
        fitMarked();
        bool settled = true;
        for (std::size_t r = 0; r < designs.size(); ++r)
        {
            Design& d = designs[r];
            for (int i = 0; i < kNodeCount; ++i)
            {
                if (!d.floating[i])
                    continue;
                const double level = LevelDb(d.taps, kTwoPi * kNodeFrequency[i]);
                if (level < d.lower[i] || level > d.upper[i])
                {
                    d.node[i] = std::clamp(level, d.lower[i], d.upper[i]);
                    d.floating[i] = false;
                    refit[r] = true;
                    settled = false;
                }
            }
            const double sum = SumOf(d.taps);
            if (d.sumTarget == 0.0 && (d.belowUnit ? sum > DetFromDb(-0.05) : sum < DetFromDb(0.05)))
            {
                d.sumForced = true;
                d.dcOffset = (d.belowUnit ? -0.15 : 0.15) - d.node[0];
                refit[r] = true;
                settled = false;
            }
        }
        if (settled)
            break;
    }
    // The family's telling members, compared over fs/480 to fs/3 (RMS of the dB difference).
    auto curve = [](const std::vector<double>& taps) {
        std::vector<double> levels(64);
        for (int k = 0; k < 64; ++k)
        {
            const double f = DetExp(DetLog(1.0 / 480.0) + (DetLog(1.0 / 3.0) - DetLog(1.0 / 480.0)) * k / 63.0);
            levels[static_cast<std::size_t>(k)] = LevelDb(taps, kTwoPi * f);
        }
        return levels;
    };
    auto distance = [](const std::vector<double>& a, const std::vector<double>& b) {
        double sum = 0.0;
        for (std::size_t k = 0; k < a.size(); ++k)
            sum += (a[k] - b[k]) * (a[k] - b[k]);
        return std::sqrt(sum / static_cast<double>(a.size()));
    };
    for (int round = 0; round < 3; ++round)
    {
    // 150 stands apart from every other response by about 3.4 dB: a response nearer to it moves away, its
    // node levels spread out from 150's.
    for (int pass = 0; pass < 3; ++pass)
    {
        const Design& apart = designs[indexOf.at(150)];
        const std::vector<double> apartCurve = curve(apart.taps);
        bool moved = false;
        for (std::size_t r = 0; r < designs.size(); ++r)
        {
            Design& d = designs[r];
            if (!d.adjustable)
                continue;
            const double gap = distance(curve(d.taps), apartCurve);
            if (gap >= kApartDb + 0.05)
                continue;
            const double spread = (kApartDb + 0.15) / gap;
            for (int i = 0; i < kNodeCount; ++i)
            {
                if (d.fixed[i] || d.floating[i])
                    continue;
                const double own = LevelDb(apart.taps, kTwoPi * kNodeFrequency[i]);
                d.node[i] = std::clamp(own + spread * (d.node[i] - own), d.lower[i], d.upper[i]);
            }
            ClampNodes(d);
            refit[r] = true;
            moved = true;
            log << "moved id " << d.id << " away from 150 (" << gap << " dB)\n";
            placed.insert(d.id);
        }
        if (!moved)
            break;
        fitMarked();
    }

    // 57 lies nearest the mean curve: a response nearer still moves a little further off, on its own side.
    {
        std::vector<double> mean(64, 0.0);
        std::vector<std::vector<double>> curves;
        for (const Design& d : designs)
        {
            curves.push_back(curve(d.taps));
            for (std::size_t k = 0; k < 64; ++k)
                mean[k] += curves.back()[k] / static_cast<double>(designs.size());
        }
        const double nearest = distance(curves[indexOf.at(57)], mean);
        for (std::size_t r = 0; r < designs.size(); ++r)
        {
            Design& d = designs[r];
            const double gap = distance(curves[r], mean);
            if (!d.adjustable || d.id == 57 || gap >= nearest + 0.03)
                continue;
            double side = 0.0;
            for (std::size_t k = 0; k < 64; ++k)
                side += curves[r][k] - mean[k];
            const double shift = (side >= 0.0 ? 1.0 : -1.0) * (nearest + 0.08 - gap);
            for (int i = 0; i < kNodeCount; ++i)
                if (!d.fixed[i])
                    d.node[i] = std::clamp(d.node[i] + shift, d.lower[i], d.upper[i]);
            refit[r] = true;
            log << "moved id " << d.id << " off the mean by " << shift << "\n";
            placed.insert(d.id);
        }
        fitMarked();
    }
    // 116 is the flattest response (least RMS level): responses flatter than it are lifted.
    {
        const std::vector<double> zero(64, 0.0);
        auto flatness = [&](const std::vector<double>& taps) { return distance(curve(taps), zero); };
        const double flattest = flatness(designs[indexOf.at(116)].taps);
        for (std::size_t r = 0; r < designs.size(); ++r)
        {
            Design& d = designs[r];
            if (!d.adjustable || d.id == 116)
                continue;
            const double value = flatness(d.taps);
            if (value >= flattest + 0.08)
                continue;
            const double lift = flattest + 0.2 - value;
            for (int i = 0; i < kNodeCount; ++i)
                if (!d.fixed[i])
                    d.node[i] = std::clamp(d.node[i] + lift, d.lower[i], d.upper[i]);
            refit[r] = true;
            log << "lifted id " << d.id << " by " << lift << "\n";
            placed.insert(d.id);
        }
        fitMarked();
    }

    for (int pass = 0; pass < 3; ++pass)
    {
    if (pass > 0)
    {
        bool wrongSide = false;
        for (std::size_t r = 0; r < designs.size(); ++r)
        {
            Design& d = designs[r];
            const double sum = SumOf(d.taps);
            if (d.sumTarget == 0.0 && !d.sumForced && (d.belowUnit ? sum > DetFromDb(-0.05) : sum < DetFromDb(0.05)))
            {
                d.sumForced = true;
                d.dcOffset = (d.belowUnit ? -0.15 : 0.15) - d.node[0];
                refit[r] = true;
                wrongSide = true;
            }
        }
        if (!wrongSide)
            break;
        fitMarked();
    }
    // Means as tabled: the levels at the twelve frequencies are held where they came out, moved together by the
    // little that makes their means right, spread evenly over the free responses (those that the passes above
    // placed stay put).  A response that cannot take its share keeps its levels.
    for (int sweep = 0; sweep < 4; ++sweep)
    {
        std::array<double, kNodeCount> needed{};
        std::array<int, kNodeCount> takers{};
        bool done = true;
        for (int i = 0; i < kNodeCount; ++i)
        {
            double total = 0.0;
            for (const Design& d : designs)
                total += LevelDb(d.taps, kTwoPi * kNodeFrequency[i]);
            needed[i] = (kNodeMean[i] - total / static_cast<double>(designs.size())) *
                        static_cast<double>(designs.size());
            for (const Design& d : designs)
                takers[i] += (d.adjustable && !d.fixed[i] && !placed.count(d.id)) ? 1 : 0;
            done = done && std::fabs(needed[i]) < 0.05;
            log << "sweep " << sweep << " node " << i << " mean correction "
                << needed[i] / static_cast<double>(designs.size()) << "\n";
        }
        if (done)
            break;
        for (Design& d : designs)
        {
            if (!d.adjustable || placed.count(d.id))
                continue;
            const Design kept = d;
            for (int i = 0; i < kNodeCount; ++i)
            {
                if (d.fixed[i] || takers[i] == 0)
                    continue;
                const double level = LevelDb(d.taps, kTwoPi * kNodeFrequency[i]);
                d.node[i] = std::clamp(level + std::clamp(needed[i] / takers[i], -0.3, 0.3), d.lower[i], d.upper[i]);
                d.floating[i] = false;
            }
            if (!FitDesign(d).empty())
            {
                d = kept;
                placed.insert(d.id);
            }
        }
    }
    }
    }
    for (const auto& failure : failures)
        log << "FAILED id " << failure.first << ": " << failure.second.substr(0, 2000) << "\n";

    // Single precision, with the quoted taps exactly as written.
    for (Design& d : designs)
    {
        d.stored.resize(kHpeqTaps);
        for (std::size_t n = 0; n < kHpeqTaps; ++n)
            d.stored[n] = static_cast<float>(d.taps[n]);
        const std::vector<double> head = QuotedHead(d);
        for (std::size_t i = 0; i < head.size(); ++i)
            d.stored[i] = static_cast<float>(head[i]);
        if (d.lastTapFixed)
            d.stored[kHpeqTaps - 1] = ParseFloat(d.quoted->last);
    }

    // Exactly the stated number of taps (over all ids) needs nine significant digits.  Only taps from 32 to
    // 254 move, by one unit in the last place, which no stated figure can see.
    {
        int count = 0;
        for (const Design& d : designs)
            for (float t : d.stored)
                count += SignificantDigits(t) >= 9 ? static_cast<int>(d.ids.size()) : 0;
        for (Design& d : designs)
        {
            const int weight = static_cast<int>(d.ids.size());
            for (std::size_t n = 32; n < kHpeqTaps - 1 && count != kNineDigitTaps; ++n)
            {
                float& t = d.stored[n];
                const bool nine = SignificantDigits(t) >= 9;
                if (count > kNineDigitTaps && nine && count - weight >= kNineDigitTaps)
                {
                    for (float candidate : {std::nextafter(t, 0.0f), std::nextafter(t, 2.0f * t)})
                        if (SignificantDigits(candidate) < 9)
                        {
                            t = candidate;
                            count -= weight;
                            break;
                        }
                }
                else if (count < kNineDigitTaps && !nine && count + weight <= kNineDigitTaps)
                {
                    for (float candidate : {std::nextafter(t, 0.0f), std::nextafter(t, 2.0f * t)})
                        if (SignificantDigits(candidate) >= 9)
                        {
                            t = candidate;
                            count += weight;
                            break;
                        }
                }
            }
        }
        if (count != kNineDigitTaps)
            log << "FAILED nine-digit tap count " << count << "\n";
    }

    // Report what the stored data shows.
    std::vector<HpeqResponse> out;
    for (const Design& d : designs)
    {
        std::vector<double> taps(d.stored.begin(), d.stored.end());
        const Measured m = Measure(taps);
        if (!m.minimumPhase)
            log << "FAILED id " << d.id << ": stored taps not minimum phase\n";
        log << "id " << d.id << " tap0 " << d.stored[0] << " sum " << SumOf(taps) << " band [" << m.bandMin << ", "
            << m.bandMax << "] last " << DetDb(std::fabs(taps[255] / taps[0])) << "\n";
        out.push_back({d.ids, d.stored});
    }
    report = log.str();
    return out;
}
}  // namespace eqgen
