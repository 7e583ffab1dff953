#pragma once

#include "renderer/buffers/AudioBuffer.h"

#include <cstddef>
#include <functional>

namespace spatial
{
/** Cuts host audio of any chunk length into AudioBuffers of a fixed frame count. Every buffer that
    becomes full is handed to the supplier, whose answer is the next buffer to fill (null: none available,
    the rest of the input is dropped). The supplier is also asked, with null, for the first buffer.
    One thread; the copies allocate nothing (the supplier decides where buffers come from). */
class BlockSplitter
{
public:
    /** Takes the buffer just filled (or null) and returns the next empty one (or null). */
    using Supplier = std::function<AudioBuffer* (AudioBuffer* filled)>;

    BlockSplitter (std::size_t channels, std::size_t framesPerBlock, Supplier supplier);

    /** Copies `frames` frames of interleaved host audio. The interleave stride is the splitter's own
        channel count; the `channels` argument is not read. */
    template <typename T>
    void AddInterleaved (const T* input, std::size_t channels, std::size_t frames);
    /** The same from one array per channel (the splitter's channel count of them). */
    template <typename T>
    void AddPlanar (const T* const* input, std::size_t channels, std::size_t frames);

    /** Zero-pads a partly filled buffer, hands it over and returns the frames padded; 0 when nothing is
        being filled. */
    std::size_t Flush();
    /** Drops the current buffer (without handing it over) and starts again. */
    void Clear() noexcept;
    /** Frames already written into the current buffer. */
    std::size_t GetBlockPosition() const noexcept { return fillPosition; }

    /** The copy loops behind the add operations. */
    template <typename T>
    void SplitInterleaved (const T* input, std::size_t channels, std::size_t frames);
    template <typename T>
    void SplitPlanar (const T* const* input, std::size_t channels, std::size_t frames);

private:
    std::size_t channels;
    std::size_t framesPerBlock;
    Supplier supplier;
    AudioBuffer* currentBuffer = nullptr;
    std::size_t fillPosition = 0;

    template <typename Copy>
    void Split (std::size_t frames, Copy&& copy);
};
} // namespace spatial
