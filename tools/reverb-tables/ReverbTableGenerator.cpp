// Writes Source/renderer/effects/ReverbTables.cpp: the onset envelope curves and curve gains of the reverb
// onset shaper, and the feedback and input-gain tables of the spectral tail. Each table is known only through a
// few anchor values; between them this program follows the rule the anchors imply:
//
//  - tail feedback: a stored magnitude must fall by 60 dB over the RT60, so the factor per update is
//    0.001^(1 / (k * RT60)), where k is the number of updates per second the table was tuned for. k is read
//    off every anchor and interpolated linearly in log(RT60) between them;
//  - tail input gain, onset curve gains: monotone cubic (PCHIP) interpolation in log(RT60) (log-log for the
//    input gain) through the anchors;
//  - onset envelope curves: monotone cubic interpolation over the sample index through the anchors.
//
// Monotone cubic interpolation never overshoots, keeps every anchor exact, and puts local extrema exactly on
// the anchors that are extrema (the quoted peaks).
//
// usage: tessary_reverb_table_generator [output file]

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int kCurveCount = 2485; // curve index 0..2484 covers RT60 0.15 s .. 24.99 s at 48 kHz
constexpr int kOnsetLength = 6144;

using Anchors = std::vector<std::pair<double, double>>;

// RT60 in seconds (at 48 kHz) that a curve index stands for: index = floor(RT60 / 0.01) - 15.
double IndexToRt60(int index) { return (index + 15) * 0.01; }

// Fritsch-Carlson monotone cubic Hermite interpolation through (x, y) anchors, x ascending.
class MonotoneCubic
{
public:
    explicit MonotoneCubic(Anchors anchors) : points(std::move(anchors))
    {
        const size_t n = points.size();
        std::vector<double> secant(n - 1);
        for (size_t i = 0; i + 1 < n; ++i)
            secant[i] = (points[i + 1].second - points[i].second) / (points[i + 1].first - points[i].first);
        slopes.assign(n, 0.0);
        slopes[0] = secant[0];
        slopes[n - 1] = secant[n - 2];
        for (size_t i = 1; i + 1 < n; ++i)
        {
            if (secant[i - 1] * secant[i] <= 0.0)
                continue; // local extremum or flat: zero slope keeps the anchor the extremum
            const double h0 = points[i].first - points[i - 1].first;
            const double h1 = points[i + 1].first - points[i].first;
            const double w0 = 2.0 * h1 + h0;
            const double w1 = h1 + 2.0 * h0;
            slopes[i] = (w0 + w1) / (w0 / secant[i - 1] + w1 / secant[i]);
        }
        // Keep the end slopes from overshooting the neighbouring anchor.
        for (const size_t end : {size_t{0}, n - 1})
        {
            const double s = secant[end == 0 ? 0 : n - 2];
            if (slopes[end] * s <= 0.0)
                slopes[end] = 0.0;
            else if (std::abs(slopes[end]) > 3.0 * std::abs(s))
                slopes[end] = 3.0 * s;
        }
    }

    double operator()(double x) const
    {
        size_t i = 0;
        while (i + 2 < points.size() && x > points[i + 1].first)
            ++i;
        const double h = points[i + 1].first - points[i].first;
        const double t = (x - points[i].first) / h;
        const double t2 = t * t;
        const double t3 = t2 * t;
        return (2 * t3 - 3 * t2 + 1) * points[i].second + (t3 - 2 * t2 + t) * h * slopes[i] +
               (-2 * t3 + 3 * t2) * points[i + 1].second + (t3 - t2) * h * slopes[i + 1];
    }

private:
    Anchors points;
    std::vector<double> slopes;
};

// Interpolates over the curve index in log(RT60); anchors are given as (index, value).
std::vector<float> CurveTable(const Anchors& indexAnchors, int first, int last, bool logValues)
{
    Anchors anchors;
    for (const auto& [index, value] : indexAnchors)
        anchors.emplace_back(std::log(IndexToRt60(static_cast<int>(index))), logValues ? std::log(value) : value);
    const MonotoneCubic curve(anchors);
    std::vector<float> table;
    for (int i = first; i <= last; ++i)
    {
        const double v = curve(std::log(IndexToRt60(i)));
        table.push_back(static_cast<float>(logValues ? std::exp(v) : v));
    }
    // The anchors themselves are the quoted single-precision values, exactly.
    for (const auto& [index, value] : indexAnchors)
        table[static_cast<size_t>(index) - static_cast<size_t>(first)] = static_cast<float>(value);
    return table;
}

std::vector<float> TailFeedbackTable()
{
    const Anchors anchors = {{0, 0.23162645}, {1, 0.23162645}, {10, 0.42750019},
                             {100, 0.83006817}, {1000, 0.97907126}, {2484, 0.9914493}};
    // Updates per second implied by each anchor: feedback = 0.001^(1 / (k * RT60)).
    Anchors rates;
    for (const auto& [index, feedback] : anchors)
    {
        const double rt60 = IndexToRt60(static_cast<int>(index));
        rates.emplace_back(std::log(rt60), std::log(0.001) / (std::log(feedback) * rt60));
    }
    std::vector<float> table;
    for (int i = 0; i < kCurveCount; ++i)
    {
        const double x = std::log(IndexToRt60(i));
        size_t s = 0;
        while (s + 2 < rates.size() && x > rates[s + 1].first)
            ++s;
        const double t = (x - rates[s].first) / (rates[s + 1].first - rates[s].first);
        const double k = rates[s].second + t * (rates[s + 1].second - rates[s].second);
        table.push_back(static_cast<float>(std::pow(0.001, 1.0 / (k * IndexToRt60(i)))));
    }
    for (const auto& [index, value] : anchors)
        table[static_cast<size_t>(index)] = static_cast<float>(value);
    return table;
}

std::vector<float> TailInputGainTable()
{
    return CurveTable({{0, 17.399672}, {1, 17.403418}, {10, 14.283918}, {100, 10.324885}, {1000, 8.4279413},
                       {2484, 7.405745}},
                      0, kCurveCount - 1, true);
}

std::vector<float> OnsetCurveGains()
{
    // Two runs: indices 0..49 shape the first envelope set, 50..2484 the second.
    auto table = CurveTable({{0, 0.00024902762}, {10, 0.40801927}, {49, 1.0}}, 0, 49, false);
    const auto second = CurveTable({{50, 0.0084707923}, {51, 0.010439689}, {100, 0.42845356}, {1000, 0.95234966},
                                    {2387, 1.0014396}, {2484, 1.0}},
                                   50, kCurveCount - 1, false);
    table.insert(table.end(), second.begin(), second.end());
    return table;
}

std::vector<float> EnvelopeCurve(const Anchors& anchors, int zeroFrom)
{
    const MonotoneCubic curve(anchors);
    std::vector<float> table;
    for (int i = 0; i < kOnsetLength; ++i)
        table.push_back(i >= zeroFrom ? 0.0f : static_cast<float>(curve(i)));
    for (const auto& [index, value] : anchors)
        table[static_cast<size_t>(index)] = static_cast<float>(value);
    return table;
}

void WriteValues(std::FILE* out, const std::vector<float>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        // Nine significant digits give back every float exactly; whole numbers need a point to take the suffix.
        char text[32];
        std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(values[i]));
        const bool whole = std::string(text).find_first_of(".e") == std::string::npos;
        std::fprintf(out, "%s%s%sf,", i % 8 == 0 ? "\n    " : " ", text, whole ? ".0" : "");
    }
}

void WriteTable(std::FILE* out, const char* name, const std::vector<float>& values)
{
    std::fprintf(out, "\nconst std::array<float, %zu> %s = {", values.size(), name);
    WriteValues(out, values);
    std::fprintf(out, "\n};\n");
}
} // namespace

int main(int argc, char** argv)
{
    const std::string path = argc > 1 ? argv[1] : "Source/renderer/effects/ReverbTables.cpp";
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr)
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    std::fprintf(out, "// Generated by tools/reverb-tables (tessary_reverb_table_generator); do not edit.\n"
                      "#include \"renderer/effects/ReverbTables.h\"\n\nnamespace spatial\n{\n");
    std::fprintf(out, "\nconst std::array<std::array<float, %d>, 2> OnsetEnvelopeCurves = {{\n{", kOnsetLength);
    WriteValues(out, EnvelopeCurve({{0, 0.035583515}, {1448, 0.3998116}, {3000, 0.25509021}, {6000, 0.0021133197},
                                    {6113, 0.0}},
                                   6113));
    std::fprintf(out, "\n},\n{");
    WriteValues(out, EnvelopeCurve({{0, 0.0090542473}, {2241, 0.20719685}, {4000, 0.043123107},
                                    {6143, 0.0039369394}},
                                   kOnsetLength));
    std::fprintf(out, "\n}\n}};\n");
    WriteTable(out, "OnsetCurveGains", OnsetCurveGains());
    WriteTable(out, "TailFeedbackTable", TailFeedbackTable());
    WriteTable(out, "TailInputGainTable", TailInputGainTable());
    std::fprintf(out, "\n} // namespace spatial\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
