// Polyphase rational sample-rate converter for the built-in HRIR sets.
#pragma once

#include "renderer/buffers/AudioBuffer.h"

#include <cstddef>

namespace spatial
{
/** Greatest common divisor of |a| and |b| (Euclid); a zero argument gives the absolute value of the other. */
int GreatestCommonDivisor(int a, int b);

/** True when the converter can convert between the two (positive) rates: the Hann-windowed sinc prototype
    fits its 16384 taps and the polyphase kernel (14 taps per phase) fits as well. */
bool AreSampleRatesSupported(int sourceRate, int targetRate);

/**
    Polyphase rational sample-rate converter with a Hann-windowed sinc prototype (13 × max(L, M) taps).

    Usage, on the thread that builds the graph:
        if (AreSampleRatesSupported (fileRate, renderRate))
        {
            converter.ResetState();
            converter.SetRates (fileRate, renderRate, channels);
            AudioBuffer out (channels, converter.GetOutputLength (in.GetFrameCount()));
            converter.Process (in, out);
        }

    Everything is allocated at construction; conversion allocates nothing except when the rates are equal
    (the output then becomes a copy of the input). Phase, carry and history carry over between Process calls,
    so one stream may be converted in blocks of any size.
*/
class RateConverter
{
public:
    static constexpr std::size_t kMaxChannels = 16;
    static constexpr std::size_t kMaxTaps = 16384;

    RateConverter();

    /** Starts a new stream: phase and carry 0, history silent. */
    void ResetState();

    /** Sets the conversion. Returns false, changing nothing, for a pair that AreSampleRatesSupported refuses
        or for more than kMaxChannels channels. */
    bool SetRates(int sourceRate, int targetRate, std::size_t channels);

    /** Upper bound of the output frames for that many input frames. */
    std::size_t GetMaxOutputLength(std::size_t inputFrames) const;
    /** Exactly the frames the next Process of that many input frames produces. */
    std::size_t GetOutputLength(std::size_t inputFrames) const;

    /** Converts one block of every channel. The output needs at least the channel count of SetRates and
        GetOutputLength (input frames) frames; it is cleared first. */
    void Process(const AudioBuffer& input, AudioBuffer& output);

    std::size_t GetUpFactor() const { return up; }
    std::size_t GetDownFactor() const { return down; }
    std::size_t GetPhase() const { return phase; }
    std::size_t GetCarry() const { return carry; }
    std::size_t GetTapsPerPhase() const { return tapsPerPhase; }

private:
    void GenerateFilter(int sourceRate);
    void MakeSincKernel(float cutoff, float rate, std::size_t length);
    void ArrangePolyphase(std::size_t length);
    void ResizeHistory(std::size_t oldLength);

    std::size_t up = 0;
    std::size_t down = 0;
    std::size_t phase = 0;
    std::size_t carry = 0;
    std::size_t channelCount = 0;
    std::size_t tapsPerPhase = 0;
    AudioBuffer polyphase;
    AudioBuffer prototype;
    AudioBuffer history;
};
} // namespace spatial
