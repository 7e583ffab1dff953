// Associated Legendre functions P(l, m)(x) up to a maximum degree, by the standard recurrences.
#pragma once

#include <cstddef>
#include <vector>

namespace spatial
{
/** Generates every associated Legendre value up to a maximum degree at one argument.

    Without negative orders the value (l, m) sits at l(l + 1)/2 + m, with them at l(l + 1) + m. The renderer uses it
    with the Condon-Shortley phase dropped and without negative orders; x is the sine of the elevation.
    Generate allocates its result: call it while building tables, not on the audio thread.
*/
class LegendreGenerator
{
public:
    LegendreGenerator (int maximumDegree, bool keepCondonShortleyPhase, bool includeNegativeOrders);

    std::size_t GetValueCount() const;
    std::size_t GetIndex (int l, int m) const;

    /** All values P(l, m)(x), 0 ≤ l ≤ the maximum degree, at GetIndex (l, m). */
    std::vector<float> Generate (float x) const;

    /** One value (with the Condon-Shortley phase) from the lower-degree values already in values. */
    float ComputeValue (int l, int m, float x, const std::vector<float>& values) const;

private:
    int maximumDegree;
    bool keepPhase;
    bool includeNegativeOrders;
};
} // namespace spatial
