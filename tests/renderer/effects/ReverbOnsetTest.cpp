/*
 * Checks the reverb onset stage by stage, from its noise sources to the streamed output, against
 * values worked out separately in the tests. Noise depends on its seed alone, which lets a test
 * rebuild the same noise and predict the result. The OnsetJob fixture feeds a job with ones in
 * place of noise, so the kernel partitions it writes are plain sums of band envelopes. The shaper
 * tests then run whole signals: Update starts a rebuild, and the Process calls that follow carry
 * it out one partition at a time, so comparisons wait until enough blocks have passed.
 */
#include "EffectsTestSupport.h"

#include "renderer/buffers/SampleKernels.h"
#include "renderer/effects/ReverbNoise.h"
#include "renderer/effects/ReverbOnsetShaper.h"
#include "renderer/effects/ReverbTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace spatial
{
namespace
{
using test::UniformRt60;

TEST(ReverbNoise, BandCountsAndCurveIndices)
{
    // The count falls with the sample rate and reaches 0 at 50 Hz, while 96 kHz gets no more than
    // the nine bands of 48 kHz.
    const std::pair<int, std::size_t> bands[] = {{48000, 9}, {44100, 9}, {22050, 8}, {16000, 8}, {8000, 7},
                                                 {96000, 9}, {50, 0}};
    for (const auto& [rate, count] : bands)
        EXPECT_EQ(GetReverbBandCount(rate), count) << rate;

    struct Case
    {
        float rt60;
        float rate;
        int index;
    };
    // The index follows the decay length in frames, from 7200 upwards. At 48 kHz it grows by one
    // per 0.01 s, so 0.65 s gives (0.65 - 0.15) / 0.01 = 50. 0.075 s at 96 kHz is also 7200 frames
    // and gives 0, while 0.15 s at 44.1 kHz is 6615 and gives -1. Large finite times stop at 2484,
    // but infinity and NaN give -1.
    const Case cases[] = {
        {0.149f, 48000, -1}, {0.15f, 48000, 0},    {0.65f, 48000, 50},  {0.66f, 48000, 51}, {1.0f, 48000, 85},
        {30.0f, 48000, 2484}, {0.075f, 96000, 0},  {0.15f, 44100, -1},  {-1.0f, 48000, -1},
        {std::numeric_limits<float>::quiet_NaN(), 48000, -1}, {std::numeric_limits<float>::infinity(), 48000, -1},
        {1.0e30f, 48000, 2484},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OnsetCurveIndex(c.rt60, c.rate), c.index) << c.rt60 << " s at " << c.rate;
}

TEST(ReverbNoise, UniformNoiseIsTheLcg)
{
    AudioBuffer noise(1, 100);
    FillUniformNoise(-1.0f, 3.0f, 1, noise[0]);
    uint64_t x = 1;
    for (std::size_t i = 0; i < 100; ++i)
    {
        // The state advances before it is used, so the seed itself never becomes a sample. The
        // 64-bit product cannot overflow, as the multiplier is below 2^21 and the state below
        // 2^32.
        x = (1664525u * x + 1013904223u) % (uint64_t{1} << 32);
        ASSERT_NEAR(noise[0][i], -1.0 + 4.0 * static_cast<double>(x) / 4294967296.0, 1e-6) << i;
    }
    FillUniformNoise(0.0f, 1.0f, 1, noise[0]);
    // From seed 1 the first state is 1664525 + 1013904223 = 1015568748, and dividing by 2^32 gives
    // 0.23646.
    EXPECT_NEAR(noise[0][0], 0.23646, 1e-5);
}

TEST(ReverbNoise, GaussianNoiseByBoxMuller)
{
    AudioBuffer uniform(1, 5);
    AudioBuffer gaussian(1, 5);
    // The same seed is used for both fills, so this buffer shows the uniform values that the
    // Gaussian fill turns into pairs.
    FillUniformNoise(0.0f, 1.0f, 7, uniform[0]);
    FillGaussianNoise(0.5f, 2.0f, 7, gaussian[0]);
    for (std::size_t i = 0; i < 4; i += 2)
    {
        const double r = std::sqrt(-2.0 * std::log(static_cast<double>(uniform[0][i])));
        const double theta = 2.0 * 3.14159265358979 * uniform[0][i + 1];
        EXPECT_NEAR(gaussian[0][i], 2.0 * r * std::cos(theta) + 0.5, 1e-4);
        EXPECT_NEAR(gaussian[0][i + 1], 2.0 * r * std::sin(theta) + 0.5, 1e-4);
    }
    // Five frames hold two complete pairs and one frame left over, which repeats the first sample.
    EXPECT_EQ(gaussian[0][4], gaussian[0][0]);

    // Over many samples: mean and deviation as asked.
    AudioBuffer many(1, 20000);
    FillGaussianNoise(1.0f, 3.0f, 2, many[0]);
    double sum = 0.0;
    double squares = 0.0;
    for (const float s : many[0])
    {
        sum += s;
        squares += s * s;
    }
    const double mean = sum / 20000.0;
    // With a deviation of 3 over 20000 samples the standard error of the mean is about 0.021, so
    // the tolerance of 0.1 is nearly five times that. The fixed seed makes the result repeatable.
    EXPECT_NEAR(mean, 1.0, 0.1);
    EXPECT_NEAR(std::sqrt(squares / 20000.0 - mean * mean), 3.0, 0.1);
}

TEST(ReverbNoise, BandNoiseStaysInItsOctave)
{
    constexpr int rate = 48000;
    AudioBuffer noise(2, 1 << 14);
    FillBandNoise(1000.0f, rate, 1, noise);
    // Both channels start from rest with the same seed.
    for (std::size_t i = 0; i < noise.GetFrameCount(); ++i)
        ASSERT_EQ(noise[0][i], noise[1][i]);
    // Energy near the centre against energy two octaves away, by direct DFT bins.
    auto bandEnergy = [&](double low, double high) {
        double energy = 0.0;
        const double n = static_cast<double>(noise.GetFrameCount());
        for (double f = low; f < high; f += 25.0)
        {
            double re = 0.0;
            double im = 0.0;
            for (std::size_t i = 0; i < noise.GetFrameCount(); ++i)
            {
                const double phase = 2.0 * 3.14159265358979 * f * static_cast<double>(i) / rate;
                re += noise[0][i] * std::cos(phase);
                im += noise[0][i] * std::sin(phase);
            }
            energy += (re * re + im * im) / n;
        }
        return energy;
    };
    EXPECT_GT(bandEnergy(800, 1200), 20.0 * bandEnergy(4000, 4400));
    EXPECT_GT(bandEnergy(800, 1200), 20.0 * bandEnergy(200, 250));
}

// A job fed with all-ones noise writes the sum of its bands' envelopes.
class OnsetJob : public ::testing::Test
{
protected:
    // Builds the envelopes, noise and job for one sample rate and block size. Tests have to call
    // it before Step, because the job pointer is null until then.
    void Make(int rate, std::size_t frames)
    {
        sampleRate = rate;
        block = frames;
        polynomial = AudioBuffer(2, kOnsetLength);
        tabulated = AudioBuffer(2, kOnsetLength);
        for (std::size_t k = 0; k < 2; ++k)
            for (std::size_t i = 0; i < kOnsetLength; ++i)
            {
                // Maps the frame number to the quartic's variable, with frame 0 at x = -1 and x =
                // 0 midway between frames 3584 and 3585.
                const double x = (static_cast<double>(i) - 3584.5) / 3584.5;
                double p = 0.0;
                // Evaluates the polynomial from the highest coefficient down, so coefficient c
                // belongs to x to the power c.
                for (int c = 4; c >= 0; --c)
                    p = p * x + OnsetEnvelopeQuartics[k][static_cast<std::size_t>(c)];
                // The quartic may dip below zero, and an envelope must not, so negative values
                // become zero.
                polynomial[k][i] = static_cast<float>(std::max(0.0, p));
                tabulated[k][i] = OnsetEnvelopeCurves[k][i];
            }
        ones.clear();
        for (std::size_t b = 0; b < GetReverbBandCount(rate); ++b)
        {
            // Rounded up to whole blocks so that the last partition also has noise for its full
            // length: 7000 frames with a block of 1000.
            ones.emplace_back(1, RoundUpToMultiple(kOnsetLength, frames));
            std::fill(ones.back()[0].begin(), ones.back()[0].end(), 1.0f);
        }
        // The job is given the addresses of these two members, so they are filled first. They are
        // also declared before the job, which means that they are destroyed after it.
        job = std::make_unique<OnsetUpdateJob>(frames, rate, &polynomial, &tabulated);
        left = AudioBuffer(1, frames);
        right = AudioBuffer(1, frames);
    }

    // The same ones serve as noise for both ears. A true result means that left and right hold the
    // next partition; false means that the kernel is complete and there is nothing to collect.
    bool Step() { return job->Step(ones, ones, &left[0], &right[0]); }

    int sampleRate = 48000;
    std::size_t block = 512;
    AudioBuffer polynomial;
    AudioBuffer tabulated;
    std::vector<AudioBuffer> ones;
    std::unique_ptr<OnsetUpdateJob> job;
    AudioBuffer left;
    AudioBuffer right;
};

TEST_F(OnsetJob, ShortRt60DecaysBy60DecibelsOverIt)
{
    Make(48000, 512);
    // 0.1 s at 48 kHz is 4800 frames, below the first tabulated curve, so the bands use a plain
    // exponential decay.
    const Rt60Set rt60 = UniformRt60(0.1f);
    job->SetRt60Values(rt60.data());
    std::vector<float> kernel;
    while (Step())
        kernel.insert(kernel.end(), left[0].begin(), left[0].end());
    ASSERT_EQ(kernel.size(), 6144u);
    // The factor per frame whose 4800th power is 1/1000, which is 60 dB.
    const double decay = std::exp(-std::log(1000.0) / 4800.0);
    // Nine equal bands add up to 9. The exponent is j + 1 because the first frame has already
    // decayed by one step, so the kernel starts near 8.987. The stride of 97 keeps the number of
    // checks small.
    for (std::size_t j = 0; j < kernel.size(); j += 97)
        ASSERT_NEAR(kernel[j], 9.0 * std::pow(decay, static_cast<double>(j + 1)), 1e-4 * 9.0) << j;
    EXPECT_NEAR(kernel[4800] / kernel[0], 0.001, 1e-5);
}

TEST_F(OnsetJob, TabulatedEnvelopesFollowTheCurveIndex)
{
    Make(48000, 1000); // a block that does not divide the onset: the kernel is 7000 frames
    struct Case
    {
        float rt60;
        std::size_t set;
    };
    // The indices are 35, 50, 51 and 285, which places the switch from the first envelope set to
    // the second between 50 and 51. The same job serves all four cases, so each new one also
    // checks that a finished job can start again.
    for (const Case c : {Case{0.5f, 0}, Case{0.65f, 0}, Case{0.66f, 1}, Case{3.0f, 1}})
    {
        const int index = OnsetCurveIndex(c.rt60, 48000.0f);
        job->SetRt60Values(UniformRt60(c.rt60).data());
        job->SetGain(0.5f);
        std::vector<float> kernel;
        std::size_t steps = 0;
        while (Step())
        {
            ++steps;
            kernel.insert(kernel.end(), left[0].begin(), left[0].end());
        }
        EXPECT_EQ(steps, 7u);
        const float g = OnsetCurveGains[static_cast<std::size_t>(index)];
        for (std::size_t j = 0; j < kernel.size(); ++j)
        {
            // Nine bands at gain 0.5 scale the envelope by 4.5. Frames from kOnsetLength to 7000
            // pad the last partition and have to be zero.
            const double expected =
                j < kOnsetLength ? 9.0 * 0.5 * (polynomial[c.set][j] + g * tabulated[c.set][j]) : 0.0;
            ASSERT_NEAR(kernel[j], expected, 1e-5) << c.rt60 << " frame " << j;
        }
    }
}

TEST_F(OnsetJob, BandsTooShortAt44100HzAddNothing)
{
    Make(44100, 512);
    // 0.15 s is 6615 frames at this rate, which has no curve. Unlike the 0.1 s case above, the job
    // does not fall back to an exponential here, so the partition stays at zero.
    job->SetRt60Values(UniformRt60(0.15f).data());
    ASSERT_TRUE(Step());
    for (const float s : left[0])
        ASSERT_EQ(s, 0.0f);
}

TEST_F(OnsetJob, RunsOnePartitionPerStep)
{
    Make(48000, 512);
    job->SetRt60Values(UniformRt60(1.0f).data());
    // 6144 kernel frames in partitions of 512 make 12 steps. The thirteenth call reports the end
    // and leaves the position at 0, ready for another run.
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(Step()) << i;
    EXPECT_FALSE(Step());
    EXPECT_EQ(job->GetPosition(), 0u);
}

// Streams a signal through the shaper and returns both output channels.
std::pair<std::vector<float>, std::vector<float>> Stream(ReverbOnsetShaper& shaper, const std::vector<float>& signal,
                                                         std::size_t block)
{
    AudioBuffer in(1, block);
    AudioBuffer out(2, block);
    std::pair<std::vector<float>, std::vector<float>> result;
    // The signal length has to be a multiple of the block size, since the copy below takes a full
    // block and would otherwise read past the end.
    for (std::size_t start = 0; start < signal.size(); start += block)
    {
        std::copy(signal.begin() + static_cast<std::ptrdiff_t>(start),
                  signal.begin() + static_cast<std::ptrdiff_t>(start + block), in[0].begin());
        shaper.Process(in, &out);
        result.first.insert(result.first.end(), out[0].begin(), out[0].end());
        result.second.insert(result.second.end(), out[1].begin(), out[1].end());
    }
    return result;
}

TEST(ReverbOnsetShaper, SilentUntilTheFirstUpdate)
{
    constexpr std::size_t block = 512;
    FftEngine engine(block);
    ReverbOnsetShaper shaper(48000, block, &engine);
    // Twenty blocks exceed the 12 that a rebuild takes, so a kernel built without an Update would
    // become audible within the test.
    std::vector<float> noise(20 * block);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = std::sin(0.3f * static_cast<float>(i % 977));
    const auto [left, right] = Stream(shaper, noise, block);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_EQ(left[i], 0.0f);
        ASSERT_EQ(right[i], 0.0f);
    }
}

TEST(ReverbOnsetShaper, ConvolvesTheDelayedInputWithTheRebuiltKernels)
{
    constexpr std::size_t block = 512;
    constexpr int rate = 48000;
    FftEngine engine(block);
    ReverbOnsetShaper shaper(rate, block, &engine);
    // The times are chosen to mix all the envelope kinds in one kernel: 0.1 s decays
    // exponentially, 0.3, 0.5 and 0.4 s use the first set, and the others the second.
    Rt60Set rt60 = {0.1f, 0.3f, 0.5f, 0.8f, 1.2f, 2.0f, 1.5f, 0.9f, 0.4f};
    shaper.Update(rt60.data(), 0.7f);
    // Update merely starts the job. The partitions are computed during the Process calls inside
    // Stream, after which no job is left.
    EXPECT_EQ(shaper.GetActiveJobCount(), 1u);

    std::vector<float> signal(40 * block, 0.0f);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = std::sin(0.05f * static_cast<float>(i)) * std::cos(0.0031f * static_cast<float>(i * 7 % 1009));
    const auto [left, right] = Stream(shaper, signal, block);
    EXPECT_EQ(shaper.GetActiveJobCount(), 0u);

    // The kernels, assembled independently: per band, the peak-scaled band noise of seed 1 (left) or 2 (right)
    // times the band's envelope times the gain.
    const std::size_t length = 6144;
    std::vector<double> kernels[2] = {std::vector<double>(length, 0.0), std::vector<double>(length, 0.0)};
    for (std::size_t b = 0; b < 9; ++b)
    {
        AudioBuffer one(1, length);
        AudioBuffer two(1, length);
        FillBandNoise(ReverbBandCentres[b], rate, 1, one);
        FillBandNoise(ReverbBandCentres[b], rate, 2, two);
        // One peak is taken over both noises, so the two ears share the same factor and keep their
        // relative level.
        float peak = 0.0f;
        for (std::size_t i = 0; i < length; ++i)
            peak = std::max({peak, std::abs(one[0][i]), std::abs(two[0][i])});
        const int index = OnsetCurveIndex(rt60[b], rate);
        const double decay = std::exp(-std::log(1000.0) / (rate * static_cast<double>(rt60[b])));
        for (std::size_t i = 0; i < length; ++i)
        {
            double envelope = 0.0;
            // An index of -1 stands for the exponential here, as the one band without a curve has
            // an RT60 of 0.1 s.
            if (index < 0)
            {
                envelope = std::pow(decay, static_cast<double>(i + 1));
            }
            else
            {
                const std::size_t k = index <= 50 ? 0 : 1;
                const double x = (static_cast<double>(i) - 3584.5) / 3584.5;
                double p = 0.0;
                for (int c = 4; c >= 0; --c)
                    p = p * x + OnsetEnvelopeQuartics[k][static_cast<std::size_t>(c)];
                envelope = std::max(0.0, p) + OnsetCurveGains[static_cast<std::size_t>(index)] *
                                                  static_cast<double>(OnsetEnvelopeCurves[k][i]);
            }
            kernels[0][i] += 0.7 * envelope * one[0][i] * peak;
            kernels[1][i] += 0.7 * envelope * two[0][i] * peak;
        }
    }
    // Once the 12-block rebuild is done (and the convolution has the new kernel in full), the output is the
    // input delayed by 1024 frames convolved with the kernels.
    const std::vector<float>* outputs[2] = {&left, &right};
    for (std::size_t ear = 0; ear < 2; ++ear)
        for (std::size_t n = 30 * block; n < 40 * block; n += 13)
        {
            double expected = 0.0;
            double magnitude = 0.0;
            for (std::size_t j = 0; j < length && j + 1024 <= n; ++j)
            {
                expected += kernels[ear][j] * signal[n - 1024 - j];
                // The tolerance grows with the sum of absolute terms instead of the result,
                // because positive and negative terms can cancel to a small value while their
                // rounding errors remain.
                magnitude += std::abs(kernels[ear][j] * signal[n - 1024 - j]);
            }
            ASSERT_NEAR((*outputs[ear])[n], expected, 1e-4 * magnitude) << "ear " << ear << " frame " << n;
        }
}

TEST(ReverbOnsetShaper, ThirteenthUpdateRestartsTheOldest)
{
    constexpr std::size_t block = 256;
    FftEngine engine(block);
    ReverbOnsetShaper shaper(48000, block, &engine);
    EXPECT_EQ(shaper.GetKernelLength(), 6144u);
    AudioBuffer in(1, block);
    AudioBuffer out(2, block);
    // One block runs per update, so after 12 updates none of the jobs has had the 24 blocks it
    // needs. The thirteenth takes the place of the oldest, and the count stays at 12 instead of
    // growing.
    for (int i = 0; i < 13; ++i)
    {
        shaper.Update(UniformRt60(0.2f + 0.1f * static_cast<float>(i)).data(), 1.0f);
        shaper.Process(in, &out);
    }
    EXPECT_EQ(shaper.GetActiveJobCount(), 12u);
    // A rebuild takes 24 blocks at 256 frames; once all are through no job stays active.
    for (int i = 0; i < 24; ++i)
        shaper.Process(in, &out);
    EXPECT_EQ(shaper.GetActiveJobCount(), 0u);
}
} // namespace
} // namespace spatial
