// The three built-in preset EQs ("Bass Boost", "Bright Mode", "Voice Mode"): one 512-tap response each, looked
// up by preset id, and the preset name table.  Read-only, no state: any thread may call these at any time.
//
//     std::vector<float> taps = spatial::GetPresetEqIr(presetEqId);  // always kPresetEqIrSize taps
#pragma once

#include <cstddef>
#include <vector>

namespace spatial
{
// Length of every preset-EQ response.
inline constexpr std::size_t kPresetEqIrSize = 512;
// First preset id out of range; ids run from 0 (no preset EQ) to 3.
inline constexpr int TESSARY_PRESET_EQ_MAX_PRESET_EQS = 4;

// One row of the preset table; the row position equals the id.
struct PresetEqEntry
{
    std::size_t id;
    const char* name;
};

// kPresetEqIrSize taps: 1.0 at tap 0, 0.0 elsewhere.
std::vector<float> MakePresetEqUnitImpulse();

// The stored taps of preset ids 1, 2 and 3; the unit impulse for every other id.
std::vector<float> LookupPresetEqIr(int presetEqId);

// LookupPresetEqIr's result for the id.
std::vector<float> GetPresetEqIr(int presetEqId);

// Stores the address of the first of the 4 rows and the count 4; false, writing nothing, when either pointer
// is null.  The rows live for the whole run.
bool GetPresetEqList(const PresetEqEntry** rows, std::size_t* count);
}  // namespace spatial
