// Running a stereo output stage on a host block in any of the four host formats.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/buffers/SampleConversion.h"
#include "renderer/buffers/SampleKernels.h"

#include <algorithm>
#include <cstddef>

namespace spatial
{
/** True when the first `frames` frames of every channel are finite. */
inline bool IsFinite (const AudioBuffer& block, std::size_t frames) noexcept
{
    return std::all_of (block.begin(), block.end(),
                        [frames] (const AudioChannel& channel) { return AllFinite (frames, channel.begin()); });
}

/** Reads numFrames stereo frames (clamped to planarIn's frames) of the interleaved `input` into planarIn, runs
    `step (frames)`, which fills planarOut and answers whether it ran, and writes planarOut into `output`, which
    may be the same memory. 16-bit samples are scaled by 32767 both ways. Audio thread: allocates nothing. */
template <typename Host, typename Step>
bool ProcessInterleavedStereo (const Host* input, Host* output, std::size_t numFrames, AudioBuffer& planarIn,
                               const AudioBuffer& planarOut, Step&& step) noexcept
{
    constexpr std::size_t kStereo = 2;
    const std::size_t frames = std::min (numFrames, planarIn.GetFrameCount());
    ImportInterleaved<Host> (input, frames, kStereo, &planarIn);
    const bool processed = step (frames);
    planarOut.ExportInterleaved<Host> (output, frames, kStereo);
    return processed;
}

/** ProcessInterleavedStereo for planar host blocks. */
template <typename Host, typename Step>
bool ProcessPlanarStereo (const Host* const* input, Host* const* output, std::size_t numFrames,
                          AudioBuffer& planarIn, const AudioBuffer& planarOut, Step&& step) noexcept
{
    constexpr std::size_t kStereo = 2;
    const std::size_t frames = std::min (numFrames, planarIn.GetFrameCount());
    ImportPlanar<Host> (input, frames, kStereo, &planarIn);
    const bool processed = step (frames);
    planarOut.ExportPlanar<Host> (output, frames, kStereo);
    return processed;
}
} // namespace spatial
