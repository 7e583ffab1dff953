#pragma once

#include <optional>

namespace tessary
{
/*  The headphone-EQ selector lists the headset table in display order, but the game side selects a headphone
    response by the headset's id, which differs from the row's position for most rows. These translate between
    the two; "CURR_HPEQ_ID" and the session file hold the id. Any thread. */

/** The headset id of table row `row`; none for a row outside the table. */
std::optional<int> headsetIdOfRow (int row);

/** The table row of headset `id`; none for an id that no row has. */
std::optional<int> rowOfHeadsetId (int id);
} // namespace tessary
