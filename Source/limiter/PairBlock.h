// Stereo sample pairs in double precision: the unit that every part of the output limiter works on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace spatial
{
/** Channel 0 and channel 1 of one instant (left and right, or mid and side), stored together so that both go
    through every filter as one two-lane vector; the two channels never mix. */
struct alignas (16) Pair
{
    double value[2];

    static constexpr Pair Both (double x) noexcept { return { { x, x } }; }
};

inline Pair operator+ (Pair a, Pair b) noexcept { return { { a.value[0] + b.value[0], a.value[1] + b.value[1] } }; }
inline Pair operator- (Pair a, Pair b) noexcept { return { { a.value[0] - b.value[0], a.value[1] - b.value[1] } }; }
inline Pair operator* (Pair a, Pair b) noexcept { return { { a.value[0] * b.value[0], a.value[1] * b.value[1] } }; }
inline Pair operator* (double a, Pair b) noexcept { return { { a * b.value[0], a * b.value[1] } }; }

inline Pair Abs (Pair a) noexcept
{
    return { { a.value[0] < 0.0 ? -a.value[0] : a.value[0], a.value[1] < 0.0 ? -a.value[1] : a.value[1] } };
}

inline Pair Min (Pair a, Pair b) noexcept
{
    return { { b.value[0] < a.value[0] ? b.value[0] : a.value[0], b.value[1] < a.value[1] ? b.value[1] : a.value[1] } };
}

/** The pair (f (0), f (1)): a computation written once for channel c and run for both. */
template <typename Function>
inline Pair PerChannel (Function&& f) noexcept
{
    return { { f (0), f (1) } };
}

/** The signal path works on chunks of at most this many frames, held on the stack. */
inline constexpr std::size_t kLimiterChunkFrames = 32;

/** A chunk of pairs on the stack and the number in use. */
struct PairBlock
{
    std::array<Pair, kLimiterChunkFrames> pairs;
    std::int32_t count = 0;

    std::span<Pair> Pairs() noexcept { return { pairs.data(), static_cast<std::size_t> (count) }; }
};
} // namespace spatial
