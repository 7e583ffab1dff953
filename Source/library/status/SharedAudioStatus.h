#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace tessary::library
{
/** The audio status that the game-side renderer leaves for the desktop application. One instance is shared
    by every process of the user that uses the library; each field is one lock-free atomic, read and written
    on its own. Field order, widths and initial values are fixed: processes built at different times share it. */
struct SharedAudioStatus
{
    std::atomic<std::uint8_t> tessaryEnable { 0 };
    std::atomic<std::int32_t> framesPerBuffer { -1 };
    std::atomic<std::int32_t> numChannels { -1 };
    std::atomic<std::int32_t> sampleRateHz { -1 };
    std::atomic<std::int64_t> lastNonZeroSignalTimeMs { -1 };
};

/** The shared block, mapped on first use: $TESSARY_SHARED_STATUS_NAME when set, else one block per user.
    When shared memory cannot be had, a block of this process alone (with the initial values) stands in,
    so callers always get a usable status. Any thread; the first call maps the block, so the renderer's
    factory makes it before its audio thread runs. */
SharedAudioStatus& getSharedAudioStatus();

/** The name of the shared block this process uses. */
std::string getSharedAudioStatusName();

/** Records whether the renderer's personal HRTF is switched on (the renderer's switch calls it). */
void setTessaryEnable (bool enable);
} // namespace tessary::library
