/*
 * Converts the sample rate by the reduced ratio up / down, using a windowed-sinc low-pass split
 * into up phases. SetRates chooses the ratio and builds the kernel; Process then steps through the
 * input by down / up frames and weights a window of tapsPerPhase input frames for each output
 * frame. The members carry, phase and history hold the position and the latest input between
 * calls, so a stream may arrive in blocks of differing length, and ResetState begins a new stream.
 * Equal rates bypass the filter.
 */
#include "renderer/hrir/RateConverter.h"

#include "renderer/hrir/HannWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace spatial
{
namespace
{
// Prototype length for the larger factor m: 13 taps per factor, rounded up to even.
std::size_t PrototypeLength(std::size_t m)
{
    const std::size_t n = 13 * m;
    return n % 2 == 1 ? n + 1 : n;
}

// Adds a whole extra m when length is already a multiple of it: m = 160 gives (2080 + 160) / 160 =
// 14, and m = 147 gives (1912 + 146) / 147 = 14.
std::size_t TapsPerPhase(std::size_t length, std::size_t m) { return (length + m - length % m) / m; }
} // namespace

// Euclid's algorithm, so 44100 and 48000 give 300; the result is zero only when both arguments are
// zero.
int GreatestCommonDivisor(int a, int b)
{
    a = std::abs(a);
    b = std::abs(b);
    while (b != 0)
    {
        const int r = a % b;
        a = b;
        b = r;
    }
    return a;
}

bool AreSampleRatesSupported(int sourceRate, int targetRate)
{
    // Positive rates also keep g above zero for the divisions below.
    if (sourceRate <= 0 || targetRate <= 0)
        return false;
    const int g = GreatestCommonDivisor(sourceRate, targetRate);
    const auto up = static_cast<std::size_t>(targetRate / g);
    const auto m = static_cast<std::size_t>(std::max(sourceRate, targetRate) / g);
    const std::size_t length = PrototypeLength(m);
    if (length > RateConverter::kMaxTaps)
        return false;
    // All L phases of the polyphase kernel must fit its buffer as well, which limits L to 1170.
    return up * TapsPerPhase(length, m) <= RateConverter::kMaxTaps;
}

RateConverter::RateConverter()
    : polyphase(1, kMaxTaps), prototype(1, kMaxTaps), history(kMaxChannels, kMaxTaps)
{
}

void RateConverter::ResetState()
{
    phase = 0;
    carry = 0;
    history.Clear();
}

bool RateConverter::SetRates(int sourceRate, int targetRate, std::size_t channels)
{
    // A refusal changes nothing, so the previous ratio and filter stay in force.
    if (!AreSampleRatesSupported(sourceRate, targetRate) || channels > kMaxChannels)
        return false;
    const int g = GreatestCommonDivisor(targetRate, sourceRate);
    const auto newUp = static_cast<std::size_t>(targetRate / g);
    const auto newDown = static_cast<std::size_t>(sourceRate / g);
    // Taken before GenerateFilter overwrites tapsPerPhase, because ResizeHistory needs the former
    // length.
    const std::size_t old = tapsPerPhase > 0 ? tapsPerPhase - 1 : 0;
    // The reduced ratio is compared, not the rates: 96000 to 48000 and 48000 to 24000 are both 1 /
    // 2 and share one filter.
    if (newUp != up || newDown != down)
    {
        up = newUp;
        down = newDown;
        // The kernel and channel count may stay stale here, since Process and the length queries
        // test for equal factors before using them.
        if (up == down)
            return true;
        GenerateFilter(sourceRate);
        phase = 0;
    }
    if (channels != channelCount)
    {
        channelCount = channels;
        ResizeHistory(old);
    }
    return true;
}

std::size_t RateConverter::GetMaxOutputLength(std::size_t inputFrames) const
{
    if (up == down)
        return inputFrames;
    return inputFrames * up / down + 1;
}

std::size_t RateConverter::GetOutputLength(std::size_t inputFrames) const
{
    if (up == down)
        return inputFrames;
    const std::size_t maximum = GetMaxOutputLength(inputFrames);
    // The start offset, in units of 1 / up frame, decides whether the last output still fits. At
    // ratio 1 / 2, three frames give outputs at 0 and 2 and leave carry = 1; the next three then
    // have 1 >= 1 and give only one.
    return up * carry + phase >= (inputFrames * up) % down ? maximum - 1 : maximum;
}

void RateConverter::Process(const AudioBuffer& input, AudioBuffer& output)
{
    const std::size_t frames = input.GetFrameCount();
    // The loops below add into the output, so it has to start at zero.
    output.Clear();
    if (up == down)
    {
        output = input;
        return;
    }

    const auto taps = static_cast<std::ptrdiff_t>(tapsPerPhase);
    const float* kernel = &polyphase.GetChannel(0)[0];
    // b is the newest input frame of the current window. It starts where the last call stopped; if
    // that lies beyond a short block, no output is made and carry just shrinks.
    std::size_t b = carry;
    std::size_t i = 0;
    while (b < frames)
    {
        std::size_t d = phase * tapsPerPhase;
        // With 14 taps and b = 5, c is -8: history slots 5 to 12 supply eight frames and input
        // frames 0 to 5 the other six.
        auto c = static_cast<std::ptrdiff_t>(b) - taps + 1;
        if (c < 0)
        {
            // The window reaches back into the previous block: its oldest frames come from the history.
            for (std::ptrdiff_t j = taps - 1 + c; j <= taps - 2; ++j, ++d)
                for (std::size_t k = 0; k < channelCount; ++k)
                    output.GetChannel(k)[i] += history.GetChannel(k)[static_cast<std::size_t>(j)] * kernel[d];
            c = 0;
        }
        for (auto f = static_cast<std::size_t>(c); f <= b; ++f, ++d)
            for (std::size_t k = 0; k < channelCount; ++k)
                output.GetChannel(k)[i] += input.GetChannel(k)[f] * kernel[d];
        ++i;
        // At up = 147 and down = 160, phase 0 becomes 160, which moves b on by one frame and
        // leaves phase 13.
        phase += down;
        b += phase / up;
        phase %= up;
    }
    // The loop ends with b at or above frames, so the subtraction cannot wrap.
    carry = b - frames;

    const std::size_t kept = tapsPerPhase - 1;
    for (std::size_t k = 0; k < channelCount; ++k)
    {
        float* h = &history.GetChannel(k)[0];
        const float* in = &input.GetChannel(k)[0];
        if (frames >= kept)
        {
            std::copy(in + (frames - kept), in + frames, h);
        }
        else
        {
            // A block shorter than the history shifts the old frames down before appending: with
            // 13 kept and 4 new, nine old ones move to the front. Copying forwards is valid for
            // this overlap.
            std::copy(h + frames, h + kept, h);
            std::copy(in, in + frames, h + (kept - frames));
        }
    }
}

void RateConverter::GenerateFilter(int sourceRate)
{
    const std::size_t m = std::max(up, down);
    // MakeSincKernel divides by the same rate again, so omega comes out as pi / m whatever the
    // source rate is.
    const float cutoff = static_cast<float>(sourceRate) / static_cast<float>(2 * m);
    const std::size_t length = PrototypeLength(m);
    // MakeSincKernel sums the whole buffer, so taps left by a longer earlier filter must be gone
    // first.
    prototype.GetChannel(0).Clear();
    MakeSincKernel(cutoff, static_cast<float>(sourceRate), length);
    tapsPerPhase = TapsPerPhase(length, m);
    ArrangePolyphase(length);
}

void RateConverter::MakeSincKernel(float cutoff, float rate, std::size_t length)
{
    AudioChannel& w = prototype.GetChannel(0);
    const float omega = 6.2831855f * cutoff / rate;
    FillHannWindow(true, length, w);
    const float centre = static_cast<float>(length) / 2.0f;
    for (std::size_t i = 0; i < length; ++i)
    {
        // The length is even, so d would be exactly zero here; omega is the limit of sin(omega *
        // d) / d and avoids 0 / 0.
        if (i == length / 2)
        {
            w[i] *= omega;
        }
        else
        {
            const float d = static_cast<float>(i) - centre;
            w[i] *= std::sin(omega * d) / d;
        }
    }
    float sum = 0.0f;
    for (std::size_t i = 0; i < kMaxTaps; ++i)
        sum += w[i];
    // The L phases share the taps, so each phase has a DC gain of about 1 when all taps sum to L.
    const float scale = static_cast<float>(up) / sum;
    for (std::size_t i = 0; i < length; ++i)
        w[i] *= scale;
}

void RateConverter::ArrangePolyphase(std::size_t length)
{
    AudioChannel& kernel = polyphase.GetChannel(0);
    const AudioChannel& taps = prototype.GetChannel(0);
    // Slots whose tap index falls past the prototype are skipped below and must read as zero.
    kernel.Clear();
    for (std::size_t p = 0; p < up; ++p)
        for (std::size_t j = 0; j < tapsPerPhase; ++j)
        {
            // Phase p takes every up-th tap starting at p. With up = 160 and length 2080, j = 13
            // gives at least 2080, so slot 0 of each phase stays zero.
            const std::size_t b = p + j * up;
            // Reversed, so that a phase lines up with a window of input frames taken oldest first.
            if (b < length)
                kernel[p * tapsPerPhase + (tapsPerPhase - 1 - j)] = taps[b];
        }
}

void RateConverter::ResizeHistory(std::size_t oldLength)
{
    if (up == down || channelCount == 0)
        return;
    const std::size_t newLength = tapsPerPhase > 0 ? tapsPerPhase - 1 : 0;
    if (newLength == oldLength)
        return;
    // Only the slots between the two lengths are cleared; those below the shorter length keep
    // their frames.
    const std::size_t from = std::min(oldLength, newLength);
    const std::size_t to = std::max(oldLength, newLength);
    for (std::size_t k = 0; k < channelCount; ++k)
        std::fill(&history.GetChannel(k)[0] + from, &history.GetChannel(k)[0] + to, 0.0f);
}
} // namespace spatial
