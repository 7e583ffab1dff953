// One gain stage of the output limiter: knee curve, look-ahead hold and the final gain smoother; and the
// release smoother that works before it.
#pragma once

#include "limiter/GainCurves.h"
#include "limiter/LimiterFilters.h"
#include "limiter/PairBlock.h"
#include "limiter/PairDelayLine.h"
#include "limiter/SlidingMinimum.h"

#include <cstdint>
#include <span>

namespace spatial
{
/** Holds a band's gain over a window of g samples while its audio is delayed by f < g samples, so a reduction
    starts f samples before the sample that caused it leaves the delay and lasts until that sample has left the
    window. */
struct LimiterLookAhead
{
    Bessel2LowPass smoother;
    SlidingMinimum window;
    PairDelayLine audioDelay;
    PairDelayLine gainDelay;
    std::uint32_t lookAhead = 0;

    /** The minimum of the last g gains, smoothed (plain direct form, no instant attack). */
    Pair Push (Pair gain) noexcept;
};

struct LimiterBandStage
{
    KneeCurve knee;
    LimiterLookAhead lookAhead;
    Bessel2LowPass fastAttack;

    /** Look-ahead f = ceil (t · 0.0001344 s · coreRate), hold window g = ceil (t · 0.0001344 s · 4.6875 · coreRate)
        and both smoothers for time scale t (at least 1). Allocates when a length changes; filter states are kept. */
    void DesignTimes (double timeScale, double coreRate);
    /** Window 1.0, audio delay 0, gain delay 1.0, both smoothers settled on a gain of 1. */
    void Reset() noexcept;
    /** The hold path: each gain through the window and its smoother, then the instant-attack smoother; the
        audio through the look-ahead delay. */
    void Hold (std::span<Pair> gains, std::span<Pair> audio) noexcept;
    /** Without hold window: gains and audio both merely delayed by f. */
    void Delay (std::span<Pair> gains, std::span<Pair> audio) noexcept;
};

/** A gain reduction in dB smoothed by a Bessel-3 pre-smoother, then released by a one-pole with instant attack. */
struct ReleaseSmoother
{
    LimiterOnePole release;
    Bessel3LowPass preSmoothing;

    /** Turns a block of gains in dB into smoothed linear gains, in place. */
    void Process (std::span<Pair> decibels) noexcept;
    void ClearState() noexcept;
};
} // namespace spatial
