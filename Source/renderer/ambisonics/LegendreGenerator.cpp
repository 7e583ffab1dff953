/*
 * Fills a table of associated Legendre values at one argument by recurrence. Generate calls
 * ComputeValue in an order that guarantees each value's predecessors are already stored, then
 * removes the Condon-Shortley sign if it is not wanted. GetIndex defines the table layout for both
 * the writer and the readers.
 */
#include "renderer/ambisonics/LegendreGenerator.h"

#include "renderer/ambisonics/ShMaths.h"

#include <cmath>

namespace spatial
{
namespace
{
float SignOfPower (int exponent)
{
    // Also right for negative exponents: −1 % 2 is −1 in C++, not 0, so odd values give −1 on both
    // sides of zero.
    return (exponent % 2 == 0) ? 1.0f : -1.0f;
}
} // namespace

LegendreGenerator::LegendreGenerator (int maximumDegreeToUse, bool keepCondonShortleyPhase, bool negativeOrders)
    : maximumDegree (maximumDegreeToUse), keepPhase (keepCondonShortleyPhase), includeNegativeOrders (negativeOrders)
{
}

std::size_t LegendreGenerator::GetValueCount() const
{
    const auto l = static_cast<std::size_t> (maximumDegree);
    return includeNegativeOrders ? (l + 1) * (l + 1) : (l + 1) * (l + 2) / 2;
}

std::size_t LegendreGenerator::GetIndex (int l, int m) const
{
    // (2, 1) lands at 3 + 1 = 4 without negative orders and at 6 + 1 = 7 with them.
    return static_cast<std::size_t> (includeNegativeOrders ? l * (l + 1) + m : l * (l + 1) / 2 + m);
}

float LegendreGenerator::ComputeValue (int l, int m, float x, const std::vector<float>& values) const
{
    if (l == 0 && m == 0)
        return 1.0f;
    if (l == 1 && m == 0)
        return x;
    if (l == m)
        return SignOfPower (l) * DoubleFactorial (2 * l - 1) * std::pow (1.0f - x * x, 0.5f * static_cast<float> (l));
    // With x = 0.5, P(1, 1) is −0.866, so P(2, 1) = 3 × 0.5 × −0.866 = −1.299.
    if (m == l - 1)
        return static_cast<float> (2 * l - 1) * x * values[GetIndex (l - 1, l - 1)];
    if (m < 0)
        return SignOfPower (m) * Factorial (l + m) / Factorial (l - m) * values[GetIndex (l, -m)];
    return (static_cast<float> (2 * l - 1) * x * values[GetIndex (l - 1, m)]
            - static_cast<float> (l + m - 1) * values[GetIndex (l - 2, m)])
           / static_cast<float> (l - m);
}

std::vector<float> LegendreGenerator::Generate (float x) const
{
    std::vector<float> values (GetValueCount(), 0.0f);
    const int top = maximumDegree;
    auto store = [&] (int l, int m) { values[GetIndex (l, m)] = ComputeValue (l, m, x, values); };

    store (0, 0);
    // With maximum degree 0 the table has one entry, and index (1, 0) would lie past its end.
    if (top >= 1)
        store (1, 0);
    for (int l = 2; l <= top; ++l)
        store (l, 0);
    for (int l = 1; l <= top; ++l)
        store (l, l);
    for (int l = 2; l <= top; ++l)
        store (l, l - 1);
    // Stopping at m = l − 2 keeps (l − 2, m) a valid entry; the two higher orders were filled by
    // the loops above.
    for (int l = 3; l <= top; ++l)
        for (int m = 1; m <= l - 2; ++m)
            store (l, m);
    if (includeNegativeOrders)
        for (int l = 1; l <= top; ++l)
            for (int m = 1; m <= l; ++m)
                store (l, -m);

    // Done last, because ComputeValue works on values that still carry the phase.
    if (! keepPhase)
        for (int l = 1; l <= top; ++l)
            for (int m = includeNegativeOrders ? -l : 0; m <= l; ++m)
                values[GetIndex (l, m)] *= SignOfPower (m);
    return values;
}
} // namespace spatial
