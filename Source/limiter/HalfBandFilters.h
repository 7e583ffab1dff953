// Half-band FIR stages that double or halve the limiter's rate, split into their polyphase branches.
#pragma once

#include "limiter/PairBlock.h"
#include "limiter/PairDelayLine.h"

#include <cstddef>
#include <vector>

namespace spatial
{
/** N taps (N odd) of a half-band low-pass: the ideal half-band response windowed by the seven-term
    Blackman-Harris window, normalised to unity gain at 0 Hz. Taps at an even non-zero distance from the
    centre are exactly 0. */
std::vector<double> DesignHalfBandFir (std::size_t taps);

/** The input history of a stage: history[0] is the newest pair, history[1] the one before, and so on, read
    from contiguous memory. A call writes its pairs downward into a margin in front of the history and moves
    the newest pairs back up once afterwards (Settle), so nothing wraps inside a call. */
class HalfBandHistory
{
public:
    /** The most pairs one call may push before Settle: the 4x path decimates 64 pairs at once. */
    static constexpr std::size_t kMargin = 64;

    void Create (std::size_t nominalSize);
    void Clear() noexcept;
    void Push (Pair x) noexcept { buffer[--readPosition] = x; }
    const Pair* Newest() const noexcept { return buffer.data() + readPosition; }
    /** Moves the newest pairs back to the top once the writes have passed the history's start. */
    void Settle() noexcept;

private:
    std::vector<Pair> buffer;
    std::size_t nominalSize = 0;
    std::size_t readPosition = 0;

    std::size_t Top() const noexcept { return kMargin + nominalSize; }
};

/** One stage of 2x interpolation (the gain of 2 sits in the coefficients): each input pair gives the centre-tap
    output, then the branch output. */
struct HalfBandUpsampler
{
    std::vector<double> design;
    std::vector<double> branch;
    HalfBandHistory history;
    double center = 0.0;
    std::size_t centerIndex = 0;

    /** Designs N taps with gain G and splits them: centre tap a = N / 2 and the b taps of the other parity. */
    void Create (std::size_t taps, double gain);
    void Reset() noexcept;
    /** n pairs in (at most the history's margin), 2n pairs out. */
    void Process (const Pair* input, std::size_t n, Pair* output) noexcept;
};

/** One stage of 2x decimation: the second pair of each input pair feeds the branch, the first one the delayed
    centre tap. */
struct HalfBandDownsampler
{
    std::vector<double> design;
    std::vector<double> branch;
    HalfBandHistory history;
    double center = 0.0;
    PairDelayLine centerDelay;

    void Create (std::size_t taps, double gain);
    void Reset() noexcept;
    /** 2n pairs in (n at most the history's margin), n pairs out. */
    void Process (const Pair* input, std::size_t n, Pair* output) noexcept;
};
} // namespace spatial
