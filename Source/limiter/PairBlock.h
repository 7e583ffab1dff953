// Stereo sample pairs in double precision: the unit that every part of the output limiter works on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace spatial
{
/** Two doubles in one 16-byte vector register: GCC's and Clang's vector extension, so that each operation
    works on both lanes at once. value[c] reads or writes lane c. */
using PairLanes = double __attribute__ ((vector_size (16)));

/** Channel 0 and channel 1 of one instant (left and right, or mid and side), stored together so that both go
    through every filter as one two-lane vector; the two channels never mix. */
struct Pair
{
    PairLanes value {};

    constexpr Pair() noexcept = default;
    constexpr Pair (double channel0, double channel1) noexcept : value { channel0, channel1 } {}
    static constexpr Pair Both (double x) noexcept { return { x, x }; }
    static constexpr Pair FromLanes (PairLanes lanes) noexcept
    {
        Pair pair;
        pair.value = lanes;
        return pair;
    }
};

inline Pair operator+ (Pair a, Pair b) noexcept { return Pair::FromLanes (a.value + b.value); }
inline Pair operator- (Pair a, Pair b) noexcept { return Pair::FromLanes (a.value - b.value); }
inline Pair operator* (Pair a, Pair b) noexcept { return Pair::FromLanes (a.value * b.value); }
inline Pair operator* (double a, Pair b) noexcept { return Pair::FromLanes (PairLanes { a, a } * b.value); }

inline Pair Abs (Pair a) noexcept
{
    return Pair::FromLanes (a.value < PairLanes {} ? -a.value : a.value);
}

/** Per channel the smaller value (the first one unless the second is smaller). */
inline Pair Min (Pair a, Pair b) noexcept
{
    return Pair::FromLanes (b.value < a.value ? b.value : a.value);
}

/** The pair (f (0), f (1)): a computation written once for channel c and run for both. */
template <typename Function>
inline Pair PerChannel (Function&& f) noexcept
{
    return { f (0), f (1) };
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
