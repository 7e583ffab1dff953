// Elementary functions built from IEEE basic operations only, so the generator gives the same bits on every
// x86-64 or other IEEE machine: the C library's exp/log/sin/cos pick processor-specific variants at run time.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace eqgen
{
constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kTwoPi = 6.28318530717958623200e+00;
constexpr double kLn2Hi = 6.93147180369123816490e-01;  // ln 2 split so that k * kLn2Hi is exact
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kLn10 = 2.30258509299404568402e+00;

inline double DetExp(double x)
{
    if (x > 709.0)
        return std::numeric_limits<double>::infinity();
    if (x < -745.0)
        return 0.0;
    const double k = std::floor(x * 1.44269504088896338700e+00 + 0.5);
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;  // |r| <= 0.35
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 24; ++n)
    {
        term = term * r / n;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

inline double DetLog(double x)
{
    if (!(x > 0.0))
        return x == 0.0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    int e = 0;
    double m = std::frexp(x, &e);  // m in [0.5, 1)
    if (m < 7.07106781186547524401e-01)
    {
        m *= 2.0;
        --e;
    }
    const double s = (m - 1.0) / (m + 1.0);  // |s| <= 0.172
    const double s2 = s * s;
    double power = s;
    double sum = 0.0;
    for (int n = 1; n <= 41; n += 2)
    {
        sum += power / n;
        power *= s2;
    }
    return 2.0 * sum + e * kLn2Lo + e * kLn2Hi;
}

inline double DetLog10(double x) { return DetLog(x) / kLn10; }
inline double DetDb(double amplitude) { return 20.0 * DetLog10(amplitude); }
inline double DetFromDb(double db) { return DetExp(db * kLn10 / 20.0); }

namespace detail
{
inline double SinPoly(double r)
{
    const double r2 = r * r;
    double term = r;
    double sum = r;
    for (int n = 1; n <= 11; ++n)
    {
        term = -term * r2 / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}
inline double CosPoly(double r)
{
    const double r2 = r * r;
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 11; ++n)
    {
        term = -term * r2 / ((2 * n - 1) * (2 * n));
        sum += term;
    }
    return sum;
}
}  // namespace detail

// sin and cos together; accurate to about 1e-16 for |x| up to about 1e5.
inline void DetSinCos(double x, double& s, double& c)
{
    constexpr double pio2_1 = 1.57079632673412561417e+00;
    constexpr double pio2_2 = 6.07710050630396597660e-11;
    constexpr double pio2_3 = 2.02226624871116645580e-21;
    const double k = std::floor(x * 6.36619772367581382433e-01 + 0.5);
    const double r = ((x - k * pio2_1) - k * pio2_2) - k * pio2_3;
    const double sr = detail::SinPoly(r);
    const double cr = detail::CosPoly(r);
    const long long q = static_cast<long long>(k) & 3;
    switch (q)
    {
        case 0: s = sr; c = cr; break;
        case 1: s = cr; c = -sr; break;
        case 2: s = -sr; c = -cr; break;
        default: s = -cr; c = sr; break;
    }
}
}  // namespace eqgen
