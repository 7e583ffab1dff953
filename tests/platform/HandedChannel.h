#pragma once

namespace tessary::test
{
/** The number under which the programs that the process tests start find the channel handed to them; their
    scripts write to it as `>&3`. */
inline constexpr int handedChannelNumber = 3;
} // namespace tessary::test
