// Small helpers shared by the two designs: a monotone cubic through target points, and exact decimal parsing.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace eqgen
{
// Monotone piecewise cubic (Fritsch-Carlson) through ascending x with values y: no overshoot between points,
// flat at both ends, held at the end values outside.
class MonotoneCubic
{
public:
    MonotoneCubic(std::vector<double> xs, std::vector<double> ys) : x(std::move(xs)), y(std::move(ys)), slope(x.size())
    {
        for (std::size_t i = 1; i + 1 < x.size(); ++i)
        {
            const double h0 = x[i] - x[i - 1];
            const double h1 = x[i + 1] - x[i];
            const double d0 = (y[i] - y[i - 1]) / h0;
            const double d1 = (y[i + 1] - y[i]) / h1;
            if (d0 * d1 > 0.0)
            {
                const double w1 = 2.0 * h1 + h0;
                const double w2 = h1 + 2.0 * h0;
                slope[i] = (w1 + w2) / (w1 / d0 + w2 / d1);
            }
        }
    }

    double operator()(double at) const
    {
        const std::size_t m = x.size();
        std::size_t segment = static_cast<std::size_t>(std::lower_bound(x.begin() + 1, x.end(), at) - x.begin()) - 1;
        segment = std::min(segment, m - 2);
        const double h = x[segment + 1] - x[segment];
        const double t = std::clamp((at - x[segment]) / h, 0.0, 1.0);
        const double t2 = t * t;
        const double t3 = t2 * t;
        return (2 * t3 - 3 * t2 + 1) * y[segment] + (t3 - 2 * t2 + t) * h * slope[segment] +
               (-2 * t3 + 3 * t2) * y[segment + 1] + (t3 - t2) * h * slope[segment + 1];
    }

    double First() const { return y.front(); }

private:
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> slope;
};

// The single-precision value of a decimal, as the C++ library converts it (correctly rounded).
inline float ParseFloat(const char* text)
{
    float value = 0.0f;
    const auto result = std::from_chars(text, text + std::strlen(text), value);
    if (result.ec != std::errc())
        throw std::runtime_error(std::string("bad decimal ") + text);
    return value;
}
}  // namespace eqgen
