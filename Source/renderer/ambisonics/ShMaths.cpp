/*
 * Converts between channel numbers and (n, m) pairs and computes the factors that scale a Legendre
 * value into an encoding gain; the functions keep no state.
 */
#include "renderer/ambisonics/ShMaths.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace spatial
{
int FloorSqrt (std::size_t k)
{
    return static_cast<int> (std::sqrt (static_cast<float> (k)));
}

int AcnToOrder (std::size_t k)
{
    const int n = FloorSqrt (k);
    // Degree n has its m = 0 channel at n(n + 1): channel 5 gives n = 2 and 5 − 6 = −1.
    return static_cast<int> (k) - n * (n + 1);
}

int AcnIndex (int n, int m)
{
    return n * n + n + m;
}

std::size_t GetAmbisonicChannelCount (int order)
{
    const std::int32_t count = (order + 1) * (order + 1);
    return static_cast<std::size_t> (count);
}

std::size_t GetDegreeChannelCount (int n)
{
    return n == 0 ? 1 : static_cast<std::size_t> ((n + 1) * (n + 1) - n * n);
}

bool IsPerfectSquare (std::size_t k)
{
    if (k == 0)
        return false;
    const auto root = static_cast<std::size_t> (std::sqrt (static_cast<double> (k)));
    return root * root == k;
}

float Factorial (int n)
{
    if (n < 0)
        return 0.0f;
    float result = 1.0f;
    for (int i = n; i > 1; --i)
        result *= static_cast<float> (i);
    return result;
}

float DoubleFactorial (int n)
{
    if (n < 0)
        return 0.0f;
    float result = 1.0f;
    for (int i = n; i > 1; i -= 2)
        result *= static_cast<float> (i);
    return result;
}

float KroneckerDelta (int a, int b)
{
    return a == b ? 1.0f : 0.0f;
}

int IntegerPower (int base, int exponent)
{
    int result = 1;
    // Squares the base once per exponent bit and multiplies in those that are set: 3 to the 5th
    // takes 3, skips 9 and takes 81, giving 243.
    while (exponent > 0)
    {
        if (exponent & 1)
            result *= base;
        exponent >>= 1;
        if (exponent > 0) // squaring past the last bit could overflow needlessly
            base *= base;
    }
    return result;
}

float Sn3dNormalisation (int n, int m)
{
    const int absM = std::abs (m);
    const float c = 2.0f - KroneckerDelta (m, 0);
    // n = 2, m = 1 gives sqrt(2 × 1 / 6), about 0.577. With |m| > n the first factorial is 0, and
    // so is the result.
    return std::sqrt (c * Factorial (n - absM) / Factorial (n + absM));
}

float ApplyAzimuthTerm (float value, int m, float azimuth)
{
    if (m >= 0)
        return value * std::cos (static_cast<float> (m) * azimuth);
    return value * std::sin (static_cast<float> (-m) * azimuth);
}
} // namespace spatial
