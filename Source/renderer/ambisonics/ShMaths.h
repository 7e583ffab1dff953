// Index, counting and normalisation functions of real spherical harmonics in ACN order with SN3D normalisation.
#pragma once

#include <cstddef>

namespace spatial
{
/** Square root of k, computed in single precision and truncated: the degree n of ACN channel k. */
int FloorSqrt (std::size_t k);

/** The order m of ACN channel k (k = n² + n + m). */
int AcnToOrder (std::size_t k);

/** The ACN channel of degree n and order m. */
int AcnIndex (int n, int m);

/** (order + 1)²: the channel count of a complete field of this ambisonic order. */
std::size_t GetAmbisonicChannelCount (int order);

/** 2n + 1 (1 for degree 0): the channels of one degree. */
std::size_t GetDegreeChannelCount (int n);

/** True when k > 0 is the square of an integer: a channel count of a complete ambisonic field. */
bool IsPerfectSquare (std::size_t k);

/** n! in single precision; 0 for negative n. */
float Factorial (int n);

/** n·(n − 2)·… in single precision; 0 for negative n, 1 for 0. */
float DoubleFactorial (int n);

float KroneckerDelta (int a, int b);

/** base raised to a non-negative exponent. */
int IntegerPower (int base, int exponent);

/** SN3D factor sqrt((2 − δ(m, 0)) · (n − |m|)! / (n + |m|)!). */
float Sn3dNormalisation (int n, int m);

/** value · cos(m·azimuth) for m ≥ 0, value · sin(−m·azimuth) for m < 0. */
float ApplyAzimuthTerm (float value, int m, float azimuth);
} // namespace spatial
