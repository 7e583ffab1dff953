/*
 * Holds the preset names and turns a preset id into taps, copied bit for bit from the generated
 * rows, or into the unit impulse when the id has no row.
 */
#include "TessaryPresetEq/PresetEqIrTable.h"

#include "TessaryPresetEq/PresetEqIrData.h"

#include <bit>

namespace spatial
{
namespace
{
constexpr PresetEqEntry kPresets[TESSARY_PRESET_EQ_MAX_PRESET_EQS] = {
    {0, "None"},
    {1, "Bass Boost"},
    {2, "Bright Mode"},
    {3, "Voice Mode"},
};
}  // namespace

// The copy loop in LookupPresetEqIr counts to kPresetEqIrSize over a row of kTapCount entries, so
// a longer count would read past the row.
static_assert(preseteq_data::kTapCount == kPresetEqIrSize);

std::vector<float> MakePresetEqUnitImpulse()
{
    std::vector<float> taps(kPresetEqIrSize, 0.0f);
    taps[0] = 1.0f;
    return taps;
}

std::vector<float> LookupPresetEqIr(int presetEqId)
{
    if (presetEqId < 1 || presetEqId >= TESSARY_PRESET_EQ_MAX_PRESET_EQS)
        return MakePresetEqUnitImpulse();
    // The rows leave out id 0: id 1 reads row 0 and id 3 reads row 2, the last one.
    const std::uint32_t* bits = preseteq_data::kPresetBits[presetEqId - 1];
    std::vector<float> taps(kPresetEqIrSize);
    for (std::size_t n = 0; n < kPresetEqIrSize; ++n)
        taps[n] = std::bit_cast<float>(bits[n]);
    return taps;
}

std::vector<float> GetPresetEqIr(int presetEqId)
{
    return LookupPresetEqIr(presetEqId);
}

bool GetPresetEqList(const PresetEqEntry** rows, std::size_t* count)
{
    if (rows == nullptr || count == nullptr)
        return false;
    *count = std::size(kPresets);
    *rows = kPresets;
    return true;
}
}  // namespace spatial
