/*
 * Turns a headset id into taps: the id picks an index, the index picks a row of stored bit
 * patterns, and those bits are reinterpreted, not converted, as floats.
 */
#include "TessaryHpeq/HpeqIrTable.h"

#include "TessaryHpeq/HpeqIrData.h"

#include <bit>
#include <cstdint>

namespace spatial
{
static_assert(hpeq_data::kTapCount == kHpeqIrSize);

std::vector<float> MakeHpeqUnitImpulse()
{
    std::vector<float> taps(kHpeqIrSize, 0.0f);
    taps[0] = 1.0f;
    return taps;
}

std::vector<float> LookupHpeqIr(const int& headsetId)
{
    const int id = headsetId;
    // One unsigned comparison covers 0, the negative ids and those above 152.
    if (static_cast<std::uint32_t>(id) - 1u > 151u)
        return MakeHpeqUnitImpulse();
    // Id 0 must not get here: its index is kNoResponse, 255, beyond the 123 rows.
    const std::uint32_t* bits = hpeq_data::kResponseBits[hpeq_data::kResponseOfId[id]];
    std::vector<float> taps(kHpeqIrSize);
    for (std::size_t n = 0; n < kHpeqIrSize; ++n)
        taps[n] = std::bit_cast<float>(bits[n]);
    return taps;
}
}  // namespace spatial
