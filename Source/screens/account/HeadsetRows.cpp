/*
 * Both lookups fetch the headset table anew through one helper, which turns a failed fetch into an
 * empty table, so that they then find nothing.
 */
#include "screens/account/HeadsetRows.h"

#include "TessaryHpeq/HeadsetList.h"

namespace tessary
{
namespace
{
std::pair<const spatial::HeadsetEntry*, int> getRows()
{
    const spatial::HeadsetEntry* rows = nullptr;
    std::size_t count = 0;
    if (! spatial::GetHeadsetList (&rows, &count))
        return { nullptr, 0 };
    return { rows, (int) count };
}
} // namespace

std::optional<int> headsetIdOfRow (int row)
{
    const auto [rows, count] = getRows();
    // A combo box with nothing selected has item id 0, which callers turn into row -1; it ends
    // here.
    if (row < 0 || row >= count)
        return std::nullopt;
    return (int) rows[row].id;
}

std::optional<int> rowOfHeadsetId (int id)
{
    const auto [rows, count] = getRows();
    for (int row = 0; row < count; ++row)
        if ((int) rows[row].id == id)
            return row;
    return std::nullopt;
}
} // namespace tessary
