/*
 * Checks the gain functions of a source against hand-worked values, then the near-field filter
 * against theory. UpdateSourceGains combines a distance law with the source and global gains into
 * four attenuations: input, direct, reflections and reverb. The filter keeps state between blocks,
 * so its tests feed a signal whose phase runs on across them. They compare the settled gain with
 * an analytic crossover response, and check the optional delay as a pure shift.
 */
#include "EffectsTestSupport.h"

#include "renderer/effects/NearFieldFilter.h"
#include "renderer/effects/SourceGains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace spatial
{
namespace
{
using test::SourceRecord;

Position AtDistance(float d) { return Position(0.0f, 0.0f, -d); }

TEST(SourceGains, DistanceLaws)
{
    struct Case
    {
        const char* name;
        float minimum;
        float maximum;
        float distance;
        float linear;
        float logarithmic;
    };
    // The range above 2 is just two float steps wide, with the distance one step in. A plain
    // linear fall would give 0.5 there, but 1 is expected.
    const float justAboveTwo = std::nextafter(2.0f, 3.0f);
    // Half way, the linear law gives (11 − 6) / (11 − 1) = 0.5. The 1/12 agrees with 1 / (1 +
    // distance − minimum), shifted to reach 0 at the maximum and rescaled to 1 at the minimum:
    // (1/6 − 1/11) / (1 − 1/11).
    const Case cases[] = {
        {"half way", 1, 11, 6, 0.5f, 1.0f / 12.0f},
        {"at the maximum", 1, 11, 11, 0, 0},
        {"beyond the maximum", 1, 11, 11.01f, 0, 0},
        {"at the minimum", 1, 11, 1, 1, 1},
        {"minimum below one metre acts as one", 0, 11, 0.5f, 1, 1},
        {"minimum equals maximum, at it", 5, 5, 5, 1, 1},
        {"minimum equals maximum, beyond it", 5, 5, 5.5f, 0, 0},
        {"range too small to fall", 2, std::nextafter(justAboveTwo, 3.0f), justAboveTwo, 1, 1},
    };
    const Position listener(1.0f, 2.0f, 3.0f);
    for (const Case& c : cases)
    {
        const Position source = listener + AtDistance(c.distance);
        EXPECT_NEAR(LinearDistanceAttenuation(listener, source, c.minimum, c.maximum), c.linear, 1e-5) << c.name;
        EXPECT_NEAR(LogarithmicDistanceAttenuation(listener, source, c.minimum, c.maximum), c.logarithmic, 1e-5)
            << c.name;
    }
}

TEST(SourceGains, UpdateWritesTheFourAttenuations)
{
    struct Case
    {
        // 0 picks the logarithmic law, 1 the linear law and 2 the explicit attenuation, which 7
        // gives too.
        int model;
        float expectedDistanceGain;
    };
    // Source 6 m away, minimum 1, maximum 11, explicit attenuation 0.3.
    for (const Case c : {Case{0, 1.0f / 12.0f}, Case{1, 0.5f}, Case{2, 0.3f}, Case{7, 0.3f}})
    {
        SourceRecord source;
        source.position = AtDistance(6.0f);
        source.gain = 0.8f;
        source.distanceRolloffModel = c.model;
        source.distanceAttenuation = 0.3f;
        source.minDistance = 1.0f;
        source.maxDistance = 11.0f;
        source.roomEffectsGain = 0.5f;
        UpdateSourceGains(0.9f, 0.7f, 0.25f, Position(), &source);
        // This is 0.72. With the linear law, direct is 0.72 × 0.5 = 0.36 and reflections are 0.5 ×
        // 0.72 × 0.5 × 0.7 = 0.126, while reverb is 0.09 for every model.
        const float input = 0.9f * 0.8f;
        EXPECT_FLOAT_EQ(source.attenuations[kInputAttenuation], input) << c.model;
        EXPECT_NEAR(source.attenuations[kDirectAttenuation], input * c.expectedDistanceGain, 1e-6) << c.model;
        EXPECT_NEAR(source.attenuations[kReflectionsAttenuation], 0.5f * input * c.expectedDistanceGain * 0.7f, 1e-6);
        // The reverb send is not distance-attenuated.
        EXPECT_FLOAT_EQ(source.attenuations[kReverbAttenuation], 0.5f * input * 0.25f) << c.model;
    }

    // A zero room effects gain silences both room sends but leaves the input gain at 1 and the
    // direct gain above 0.
    SourceRecord dry;
    dry.position = AtDistance(2.0f);
    dry.roomEffectsGain = 0.0f;
    UpdateSourceGains(1.0f, 1.0f, 1.0f, Position(), &dry);
    EXPECT_EQ(dry.attenuations[kReflectionsAttenuation], 0.0f);
    EXPECT_EQ(dry.attenuations[kReverbAttenuation], 0.0f);
    EXPECT_EQ(dry.attenuations[kInputAttenuation], 1.0f);
    EXPECT_GT(dry.attenuations[kDirectAttenuation], 0.0f);
}

TEST(SourceGains, NearFieldGain)
{
    // The values fit 1 / distance − 1, with the distance held at 0.1 or more and the result at 0
    // or more. At 0.5 m that is 2 − 1 = 1.
    const std::pair<float, float> cases[] = {{0.0f, 9.0f}, {0.05f, 9.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}, {3.0f, 0.0f}};
    for (const auto& [distance, gain] : cases)
        EXPECT_NEAR(ComputeNearFieldGain(Position(), AtDistance(distance)), gain, 1e-6) << distance;
}

TEST(SourceGains, DirectivityOcclusionAndPanning)
{
    const auto ahead = SphericalDirection(0.0f, 0.0f);
    const auto behind = SphericalDirection(std::numbers::pi_v<float>, 0.0f);
    const auto side = SphericalDirection(std::numbers::pi_v<float> / 2.0f, 0.0f);
    struct Case
    {
        float alpha;
        float sharpness;
        SphericalDirection direction;
        float gain;
    };
    // The gains fit |1 − alpha + alpha × cos(angle)|^sharpness. At the side, alpha 0.5 gives 0.5,
    // squared to 0.25 for sharpness 2, while sharpness 0.5 acts as 1. Behind, alphas 1.7 and −0.3
    // would give 2.4 and 1.6 unclamped, but 1 is expected.
    const Case cases[] = {
        {0.0f, 1.0f, behind, 1.0f},   {0.5f, 1.0f, ahead, 1.0f},  {0.5f, 1.0f, behind, 0.0f},
        {0.5f, 1.0f, side, 0.5f},     {1.0f, 1.0f, behind, 1.0f}, {1.7f, 1.0f, behind, 1.0f},
        {-0.3f, 1.0f, behind, 1.0f},  {0.5f, 0.5f, side, 0.5f},   {0.5f, 2.0f, side, 0.25f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DirectivityGain(c.alpha, c.sharpness, c.direction), c.gain, 1e-6)
            << c.alpha << " " << c.sharpness;

    EXPECT_EQ(FloatPower(3.0f, 0), 1.0f);
    EXPECT_EQ(FloatPower(2.0f, 4), 16.0f);
    EXPECT_EQ(FloatPower(1.5f, 5), 7.59375f);

    // These values fit 1 − first × (1 / (1 + second))^4, so the middle case is 1 − 1/16 = 0.9375.
    EXPECT_FLOAT_EQ(OcclusionCoefficient(1.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(OcclusionCoefficient(1.0f, 1.0f), 0.9375f);
    EXPECT_FLOAT_EQ(OcclusionCoefficient(0.0f, 1.0f), 1.0f);

    // Reused across directions, so the size check also shows that old gains are replaced, not
    // appended to.
    std::vector<float> gains;
    const std::pair<SphericalDirection, std::pair<float, float>> pans[] = {
        {side, {1.0f, 0.0f}},
        {SphericalDirection(-std::numbers::pi_v<float> / 2.0f, 0.0f), {0.0f, 1.0f}},
        {ahead, {0.5f, 0.5f}},
        {SphericalDirection(0.3f, std::numbers::pi_v<float> / 2.0f), {0.5f, 0.5f}},
    };
    for (const auto& [direction, expected] : pans)
    {
        ComputeStereoPanGains(direction, gains);
        ASSERT_EQ(gains.size(), 2u);
        EXPECT_NEAR(gains[0], expected.first, 1e-6);
        EXPECT_NEAR(gains[1], expected.second, 1e-6);
        EXPECT_NEAR(gains[0] + gains[1], 1.0f, 1e-6);
    }
}

// Steady-state gain of the near-field filter for a cosine: the amplitude of its frequency in the output, over
// the last 4800 frames (whole periods of every frequency tested), signed for DC and Nyquist.
double MeasuredGain(int rate, double frequency)
{
    constexpr std::size_t block = 240;
    constexpr std::size_t blocks = 100;
    NearFieldFilter filter(rate, block);
    AudioBuffer in(1, block);
    AudioBuffer out(1, block);
    std::complex<double> sum = 0.0;
    const double omega = 2.0 * std::numbers::pi * frequency / rate;
    for (std::size_t b = 0; b < blocks; ++b)
    {
        for (std::size_t i = 0; i < block; ++i)
            in[0][i] = static_cast<float>(std::cos(omega * static_cast<double>(b * block + i)));
        filter.Process(in[0], &out[0], false);
        // The first 80 blocks let the start-up transient die away. Multiplying by the conjugate
        // phasor then picks out the tested frequency.
        if (b >= blocks - 20)
            for (std::size_t i = 0; i < block; ++i)
                sum += static_cast<double>(out[0][i]) * std::polar(1.0, -omega * static_cast<double>(b * block + i));
    }
    const double frames = 20.0 * block;
    const bool real = frequency == 0.0 || 2.0 * frequency == rate; // DC and Nyquist keep their sign
    // A cosine splits into two phasors of half amplitude and the sum picks up one, hence the
    // factor 2. At DC and Nyquist the two coincide, so no doubling is due.
    return real ? sum.real() / frames : 2.0 * std::abs(sum) / frames;
}

// |H| of high band − 2 × low band of the second-order Linkwitz-Riley crossover, in double precision.
double ExpectedGain(int rate, double frequency)
{
    const double k = std::tan(std::numbers::pi * 1000.0 / rate);
    const std::complex<double> z = std::polar(1.0, 2.0 * std::numbers::pi * frequency / rate);
    // Equals j × tan(ω / 2), so s / k is j at 1000 Hz. There low is 1 / (2j), high is −1 / (2j),
    // and the result is 1.5. At Nyquist 1 + 1 / z vanishes, so this formula does not serve there.
    const std::complex<double> s = (1.0 - 1.0 / z) / (1.0 + 1.0 / z); // bilinear: s / K
    const std::complex<double> denominator = (s / k + 1.0) * (s / k + 1.0);
    const std::complex<double> low = 1.0 / denominator;
    const std::complex<double> high = (s / k) * (s / k) / denominator;
    return std::abs(high - 2.0 * low);
}

TEST(NearFieldFilter, ShelvesTheLowsBelowTheCrossover)
{
    // At DC just the low band passes, inverted and doubled; at Nyquist just the high band does,
    // unchanged.
    EXPECT_NEAR(MeasuredGain(48000, 0.0), -2.0, 1e-4);
    EXPECT_NEAR(MeasuredGain(48000, 24000.0), 1.0, 1e-3);
    for (const double f : {200.0, 1000.0, 3000.0})
        EXPECT_NEAR(MeasuredGain(48000, f), ExpectedGain(48000, f), 2e-3) << f;
}

TEST(NearFieldFilter, DelayLinesUpWithTheBinauralPath)
{
    EXPECT_EQ(NearFieldFilter(48000, 64).GetDelayFrames(), 31u);
    EXPECT_EQ(NearFieldFilter(44100, 64).GetDelayFrames(), 28u);
    EXPECT_EQ(NearFieldFilter(1500, 64).GetDelayFrames(), 0u);
    // Below its lowest rate the delay is held at 0 instead of wrapping around.
    EXPECT_EQ(NearFieldFilter(1000, 64).GetDelayFrames(), 0u);

    constexpr std::size_t block = 64;
    NearFieldFilter plain(48000, block);
    NearFieldFilter delayed(48000, block);
    AudioBuffer in(1, block);
    AudioBuffer a(1, block);
    AudioBuffer b(1, block);
    std::vector<float> undelayed;
    std::vector<float> shifted;
    for (std::size_t blockIndex = 0; blockIndex < 4; ++blockIndex)
    {
        for (std::size_t i = 0; i < block; ++i)
            in[0][i] = std::sin(0.1f * static_cast<float>(blockIndex * block + i));
        plain.Process(in[0], &a[0], false);
        delayed.Process(in[0], &b[0], true);
        undelayed.insert(undelayed.end(), a[0].begin(), a[0].end());
        shifted.insert(shifted.end(), b[0].begin(), b[0].end());
    }
    for (std::size_t i = 0; i < 31; ++i)
        EXPECT_EQ(shifted[i], 0.0f);
    // Equality is exact, since the delay moves samples without altering them. It must also hold
    // across block borders: shifted[64] is undelayed[33], from the block before.
    for (std::size_t i = 31; i < shifted.size(); ++i)
        ASSERT_EQ(shifted[i], undelayed[i - 31]) << i;
}
} // namespace
} // namespace spatial
