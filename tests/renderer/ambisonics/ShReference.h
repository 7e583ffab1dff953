// Closed-form real spherical harmonics (ACN, SN3D, no Condon-Shortley phase) in double precision, for tests.
#pragma once

#include <cmath>
#include <cstdlib>
#include <vector>

namespace spatial::reference
{
// Associated Legendre functions without the Condon-Shortley phase, written out for degrees 0 to 3.
inline double Legendre (int n, int m, double x)
{
    const double s = std::sqrt (std::max (0.0, 1.0 - x * x));
    switch (n * 10 + m)
    {
        case 0: return 1.0;
        case 10: return x;
        case 11: return s;
        case 20: return 0.5 * (3.0 * x * x - 1.0);
        case 21: return 3.0 * x * s;
        case 22: return 3.0 * s * s;
        case 30: return 0.5 * (5.0 * x * x * x - 3.0 * x);
        case 31: return 1.5 * (5.0 * x * x - 1.0) * s;
        case 32: return 15.0 * x * s * s;
        case 33: return 15.0 * s * s * s;
        default: return std::nan ("");
    }
}

inline double FactorialOf (int n)
{
    double result = 1.0;
    for (int i = 2; i <= n; ++i)
        result *= i;
    return result;
}

/** Y(n, m) at (azimuth, elevation) in radians. */
inline double Sn3d (int n, int m, double azimuth, double elevation)
{
    const int a = std::abs (m);
    const double normalisation = std::sqrt ((m == 0 ? 1.0 : 2.0) * FactorialOf (n - a) / FactorialOf (n + a));
    const double trig = m >= 0 ? std::cos (m * azimuth) : std::sin (a * azimuth);
    return normalisation * Legendre (n, a, std::sin (elevation)) * trig;
}

/** All (order + 1)² channels in ACN order. */
inline std::vector<double> Encoding (int order, double azimuth, double elevation)
{
    std::vector<double> channels;
    for (int n = 0; n <= order; ++n)
        for (int m = -n; m <= n; ++m)
            channels.push_back (Sn3d (n, m, azimuth, elevation));
    return channels;
}

inline constexpr double kPi = 3.14159265358979323846;

inline double Radians (double degrees)
{
    return degrees * kPi / 180.0;
}
} // namespace spatial::reference
