// The headset table that the headphone-EQ selector lists, in display order (not id order), and the headphone
// response of an id.  Read-only, no state: any thread may call these at any time.
//
//     const spatial::HeadsetEntry* rows = nullptr;
//     std::size_t count = 0;
//     if (spatial::GetHeadsetList(&rows, &count))
//         ... rows[i].id is what a selector reports for row i ...
#pragma once

#include "TessaryHpeq/HpeqIrTable.h"

#include <cstddef>
#include <vector>

namespace spatial
{
// First headset id out of range; ids run from 0 (no headphone EQ) to 152.
inline constexpr int TESSARY_HEADSET_MAX_HEADSETS = 153;

// One row of the headset table.  The id, never the row's position, selects a headphone response.
struct HeadsetEntry
{
    std::size_t id;
    const char* brand;
    const char* model;
};

// Number of rows of the headset table: 153.
std::size_t GetHeadsetCount();

// Stores the address of the table's first row and its row count; false, writing nothing, when either pointer
// is null.  The rows live for the whole run and are never freed by the caller.
bool GetHeadsetList(const HeadsetEntry** rows, std::size_t* count);

// The headphone-EQ response of a headset id: LookupHpeqIr's result (kHpeqIrSize taps).
std::vector<float> GetHpeqIr(int headsetId);
}  // namespace spatial
