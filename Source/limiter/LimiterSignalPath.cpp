// The frame around the gain cores: chunking, mid/side, oversampling and the dry mix.
#include "limiter/GainCores.h"
#include "limiter/OutputLimiter.h"

#include <algorithm>
#include <array>

namespace spatial
{
void OutputLimiter::Process (OutputLimiter* limiter, const float* input0, const float* input1, float* output0,
                             float* output1, std::int32_t numFrames) noexcept
{
    ProcessChunks (limiter, input0, input1, output0, output1, numFrames);
}

// Each chunk's inputs are copied onto the stack before any of its outputs are written, which is
// what lets the output arrays be the input arrays.
void OutputLimiter::ProcessChunks (OutputLimiter* limiter, const float* input0, const float* input1,
                                   float* output0, float* output1, std::int32_t numFrames) noexcept
{
    const bool midSide = limiter->applied.midSide;
    const double dryMix = limiter->applied.dryMix;
    // A negative count has to become 0 before the conversion, because as an unsigned size it would
    // turn into a huge frame count.
    const std::size_t frames = numFrames > 0 ? static_cast<std::size_t> (numFrames) : 0;
    for (std::size_t offset = 0; offset < frames; offset += kLimiterChunkFrames)
    {
        // The last chunk takes what is left: 70 frames run as 32, 32 and 6.
        const std::size_t n = std::min (kLimiterChunkFrames, frames - offset);
        PairBlock block;
        block.count = static_cast<std::int32_t> (n);
        std::array<Pair, kLimiterChunkFrames> dry;
        for (std::size_t i = 0; i < n; ++i)
        {
            block.pairs[i] = { input0[offset + i], input1[offset + i] };
            dry[i] = block.pairs[i];
        }
        // The dry copy above was taken before this conversion, so it stays left and right and can
        // be mixed with the decoded result. The halves sit in the encoding, so decoding is a plain
        // sum and difference: 0.8 and 0.2 become mid 0.5 and side 0.3, then 0.8 and 0.2 again.
        if (midSide)
        {
            for (Pair& p : block.Pairs())
                p = { 0.5 * (p.value[0] + p.value[1]), 0.5 * (p.value[0] - p.value[1]) };
            ProcessOversampled (limiter, block);
            for (Pair& p : block.Pairs())
                p = { p.value[0] + p.value[1], p.value[0] - p.value[1] };
        }
        else
        {
            ProcessOversampled (limiter, block);
        }
        // Runs even when nothing is mixed in, so the line already holds current history when the
        // mix is turned up. Its length is the limiter's latency, which lines the dry signal up
        // with the limited one.
        limiter->dryDelay.Process (dry.data(), dry.data(), n);
        // Not-a-number counts as a mix.
        if (dryMix != 0.0)
            for (std::size_t i = 0; i < n; ++i)
                block.pairs[i] = block.pairs[i] + dryMix * (dry[i] - block.pairs[i]);
        for (std::size_t i = 0; i < n; ++i)
        {
            output0[offset + i] = static_cast<float> (block.pairs[i].value[0]);
            output1[offset + i] = static_cast<float> (block.pairs[i].value[1]);
        }
    }
}

void OutputLimiter::ProcessOversampled (OutputLimiter* limiter, PairBlock& block) noexcept
{
    const auto n = static_cast<std::size_t> (block.count);
    Pair* pairs = block.pairs.data();
    switch (limiter->applied.oversampling)
    {
        case 2:
        {
            std::array<Pair, 2 * kLimiterChunkFrames> up;
            limiter->up2.Process (pairs, n, up.data());
            // The cores receive n pairs per call at every factor, so the doubled signal goes
            // through as two consecutive slices in time order.
            for (std::size_t h = 0; h < 2; ++h)
                ProcessCores (limiter, { up.data() + h * n, n });
            limiter->down2.Process (up.data(), n, pairs);
            break;
        }
        case 4:
        {
            std::array<Pair, 2 * kLimiterChunkFrames> twice;
            std::array<Pair, 4 * kLimiterChunkFrames> fourTimes;
            limiter->up4Stage1.Process (pairs, n, twice.data());
            // The two calls continue one history.
            limiter->up4Stage2.Process (twice.data(), n, fourTimes.data());
            limiter->up4Stage2.Process (twice.data() + n, n, fourTimes.data() + 2 * n);
            for (std::size_t q = 0; q < 4; ++q)
                ProcessCores (limiter, { fourTimes.data() + q * n, n });
            // Downsampling undoes the stages in reverse order: stage 2 takes 4n pairs to 2n, then
            // stage 1 takes those to n.
            limiter->down4Stage2.Process (fourTimes.data(), 2 * n, twice.data());
            limiter->down4Stage1.Process (twice.data(), n, pairs);
            break;
        }
        default:
            ProcessCores (limiter, { pairs, n });
            break;
    }
}
} // namespace spatial
