/*
 * Tests FftEngine with round trips, with comparisons against directly summed transforms and
 * convolutions, and with engines built on several threads. The usual path is to Fill a channel,
 * run ForwardTransform into a spectrum in the engine's internal order, work on it there, and come
 * back through InverseTransform. The inverse is not normalised, so results are N times too large
 * until ApplyInverseScale or a scaled product brings in 1 / N. Individual bins are checked in the
 * canonical order, since the internal order is left to the engine.
 */
#include "renderer/convolution/FftEngine.h"

#include "RandomSignal.h"

#include <fftw3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <thread>
#include <vector>

namespace spatial
{
namespace
{
using test::RandomSignal;

// The channel must hold at least as many samples as there are values; samples beyond them keep
// their content.
void Fill (AudioChannel& channel, const std::vector<float>& values)
{
    std::copy (values.begin(), values.end(), channel.begin());
}

// Direct DFT in double precision, X[k] = sum x[n] e^(-2 pi i k n / N).
std::vector<std::complex<double>> DirectDft (const std::vector<float>& signal)
{
    const std::size_t n = signal.size();
    // The input is real, so the bins above n / 2 are conjugates of those below and need not be
    // computed.
    std::vector<std::complex<double>> bins (n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k)
        for (std::size_t t = 0; t < n; ++t)
        {
            // Taking k * t modulo n keeps the angle within one turn, where sine and cosine lose
            // less precision. With n = 64, k = 32 and t = 63 the product 2016 becomes 32, an angle
            // of -pi.
            const double angle = -2.0 * M_PI * static_cast<double> (k * t % n) / static_cast<double> (n);
            bins[k] += static_cast<double> (signal[t]) * std::complex<double> (std::cos (angle), std::sin (angle));
        }
    return bins;
}

std::vector<double> DirectConvolution (const std::vector<float>& a, const std::vector<float>& b)
{
    // Two blocks of 48 samples give 95. At least one input must be non-empty, or the unsigned size
    // would wrap.
    std::vector<double> result (a.size() + b.size() - 1, 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            result[i + j] += static_cast<double> (a[i]) * static_cast<double> (b[j]);
    return result;
}

TEST (FftEngine, FftSizeIsTwiceTheNextPowerOfTwoAndAtLeast32)
{
    // 1000 frames go up to 1024 and double to 2048, while 0, 1 and 16 frames all meet the lower
    // limit of 32.
    const std::vector<std::pair<std::size_t, std::size_t>> cases {
        { 0, 32 }, { 1, 32 }, { 16, 32 }, { 17, 64 }, { 256, 512 }, { 1000, 2048 }, { 8193, 32768 },
    };
    for (const auto& [frames, size] : cases)
    {
        const FftEngine engine (frames);
        EXPECT_EQ (engine.GetFftSize(), size) << "frames " << frames;
        EXPECT_FLOAT_EQ (engine.GetInverseScale(), 1.0f / static_cast<float> (size));
    }
}

TEST (FftEngine, RoundTripOfAPaddedBlockGivesNTimesTheSignal)
{
    for (const std::size_t frames : { 1u, 16u, 48u, 256u, 1000u, 8193u })
    {
        FftEngine engine (frames);
        const std::size_t n = engine.GetFftSize();
        // The same spectrum is inverted twice, into a channel of just the block's frames and into
        // one of all N samples, to compare a shortened output with a complete one.
        AudioBuffer block (1, frames), spectrum (1, n), back (1, frames), whole (1, n);
        const std::vector<float> signal = RandomSignal (frames, 7);
        Fill (block[0], signal);

        // The block is shorter than the transform, and the engine has to treat the missing samples
        // as zeros. The loop over the rest of whole checks that they come back as such.
        engine.ForwardTransform (block[0], &spectrum[0]);
        engine.InverseTransform (spectrum[0], &back[0]);
        engine.InverseTransform (spectrum[0], &whole[0]);
        for (std::size_t i = 0; i < frames; ++i)
        {
            // The error allowed grows with N because the output does, and with log2 N for the
            // passes of the transform. For 256 frames N is 512 and the bound is about 0.009.
            ASSERT_NEAR (back[0][i], static_cast<float> (n) * signal[i], 2e-6 * static_cast<double> (n) * std::log2 (n))
                << "frames " << frames << " frame " << i;
            // A shortened output must be the start of the full one bit for bit.
            ASSERT_EQ (back[0][i], whole[0][i]);
        }
        for (std::size_t i = frames; i < n; ++i)
            ASSERT_NEAR (whole[0][i], 0.0f, 2e-6 * static_cast<double> (n) * std::log2 (n)) << "zero padding at " << i;

        engine.ApplyInverseScale (&back[0]);
        // The factor N has gone from the result, and so it goes from the tolerance.
        for (std::size_t i = 0; i < frames; ++i)
            ASSERT_NEAR (back[0][i], signal[i], 2e-6 * std::log2 (n));
    }
}

TEST (FftEngine, UnitImpulseComesBackAsN)
{
    FftEngine engine (256);
    AudioBuffer block (1, 256), spectrum (1, 512);
    // The other samples are not set, so the test depends on a new AudioBuffer starting out as
    // zeros.
    block[0][0] = 1.0f;
    engine.ForwardTransform (block[0], &spectrum[0]);
    engine.InverseTransform (spectrum[0], &block[0]);
    // The impulse has a spectrum of ones, and the inverse adds up all 512 of them at frame 0.
    EXPECT_NEAR (block[0][0], 512.0f, 1e-4f);
    for (std::size_t i = 1; i < 256; ++i)
        ASSERT_NEAR (block[0][i], 0.0f, 1e-4f);
    engine.ApplyInverseScale (&block[0]);
    EXPECT_NEAR (block[0][0], 1.0f, 1e-6f);
}

TEST (FftEngine, CanonicalOrderHoldsEveryBinOfTheDirectDft)
{
    for (const std::size_t frames : { 16u, 48u, 128u })
    {
        FftEngine engine (frames);
        const std::size_t n = engine.GetFftSize();
        AudioBuffer signalBuffer (1, n), internal (1, n), canonical (1, n), again (1, n);
        // The signal fills all N samples, so no zero padding hides an error in the second half.
        const std::vector<float> signal = RandomSignal (n, 11);
        Fill (signalBuffer[0], signal);
        engine.ForwardTransform (signalBuffer[0], &internal[0]);
        engine.ToCanonicalOrder (internal[0], &canonical[0]);

        const auto bins = DirectDft (signal);
        const double tolerance = 1e-5 * static_cast<double> (n);
        // The first and last bins of a real signal have no imaginary part. The canonical order
        // uses that to store the real part of bin n / 2 in slot 1, so that N floats hold all n / 2
        // + 1 bins.
        EXPECT_NEAR (canonical[0][0], bins[0].real(), tolerance);
        EXPECT_NEAR (canonical[0][1], bins[n / 2].real(), tolerance);
        for (std::size_t k = 1; k < n / 2; ++k)
        {
            ASSERT_NEAR (canonical[0][2 * k], bins[k].real(), tolerance) << "bin " << k;
            ASSERT_NEAR (canonical[0][2 * k + 1], bins[k].imag(), tolerance) << "bin " << k;
        }

        // The reordering is a permutation: exact in both directions.
        engine.ToInternalOrder (canonical[0], &again[0]);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ (again[0][i], internal[0][i]);
    }
}

TEST (FftEngine, InverseOfACanonicalSpectrumRebuildsTheSignal)
{
    FftEngine engine (32);
    AudioBuffer canonical (1, 64), internal (1, 64), signal (1, 64);
    canonical[0][2 * 3] = 32.0f; // cosine of bin 3 with amplitude 1: X[3] = N / 2
    // The inverse adds bin 3 and its implied conjugate, which gives 64 * cos; the scale of 1 / 64
    // then brings the amplitude to 1.
    engine.ToInternalOrder (canonical[0], &internal[0]);
    engine.InverseTransform (internal[0], &signal[0]);
    engine.ApplyInverseScale (&signal[0]);
    for (std::size_t t = 0; t < 64; ++t)
        ASSERT_NEAR (signal[0][t], std::cos (2.0 * M_PI * 3.0 * static_cast<double> (t) / 64.0), 1e-5);
}

TEST (FftEngine, SpectralProductsGiveTheLinearConvolutionOfTwoBlocks)
{
    // ConvolveAccumulate scales each product by 1 / N; MultiplyAccumulate leaves that to the caller, who scales
    // one of the spectra ahead.
    for (const bool scaledAhead : { false, true })
        for (const std::size_t frames : { 32u, 48u, 256u })
        {
            // N leaves room for the whole linear convolution: 48 frames give N = 128 for 95
            // samples, so nothing wraps round to the start.
            FftEngine engine (frames);
            const std::size_t n = engine.GetFftSize();
            // The accumulator has to start at zero, because both products are added to what it
            // holds.
            AudioBuffer a (1, frames), b (1, frames), c (1, frames), spectra (3, n), accumulator (1, n), result (1, n);
            const auto signalA = RandomSignal (frames, 1), signalB = RandomSignal (frames, 2),
                       signalC = RandomSignal (frames, 3);
            Fill (a[0], signalA);
            Fill (b[0], signalB);
            Fill (c[0], signalC);
            engine.ForwardTransform (a[0], &spectra[0]);
            engine.ForwardTransform (b[0], &spectra[1]);
            engine.ForwardTransform (c[0], &spectra[2]);
            if (scaledAhead)
            {
                // Only the spectrum shared by both products is scaled, so 1 / N enters each
                // product once. Scaling another factor as well would bring it in twice.
                engine.ApplyInverseScale (&spectra[1]);
                engine.MultiplyAccumulate (spectra[0], spectra[1], &accumulator[0]);
                engine.MultiplyAccumulate (spectra[2], spectra[1], &accumulator[0]);
            }
            else
            {
                engine.ConvolveAccumulate (spectra[0], spectra[1], &accumulator[0]);
                engine.ConvolveAccumulate (spectra[2], spectra[1], &accumulator[0]);
            }
            // No ApplyInverseScale follows, since the accumulated products already contain 1 / N.
            engine.InverseTransform (accumulator[0], &result[0]);

            const auto ab = DirectConvolution (signalA, signalB), cb = DirectConvolution (signalC, signalB);
            for (std::size_t i = 0; i < n; ++i)
            {
                // Past the end of the linear convolution the result must be zero, which would show
                // any circular wrap.
                const double expected = i < ab.size() ? ab[i] + cb[i] : 0.0;
                ASSERT_NEAR (result[0][i], expected, 1e-5 * static_cast<double> (frames))
                    << (scaledAhead ? "scaled ahead" : "scaled per product") << ", frames " << frames
                    << " sample " << i;
            }
        }
}

TEST (FftEngine, MagnitudeSpectrumAndSpectrumFromMagnitudeUseTheCanonicalOrder)
{
    FftEngine engine (2048);
    AudioBuffer spectrum (1, 4096), magnitude (1, 2049), sine (1, 2100), cosine (1, 2100), rebuilt (1, 4096);
    // Slots 0 and 1 are two separate real bins, 0 and 2048. Their negative values show that each
    // magnitude is an absolute value, not the length of a pair: 2 and 3 instead of the root of 13.
    spectrum[0][0] = -2.0f;
    spectrum[0][1] = -3.0f;
    spectrum[0][2 * 5] = 3.0f;
    spectrum[0][2 * 5 + 1] = 4.0f;
    engine.MagnitudeSpectrum (spectrum[0], &magnitude[0]);
    EXPECT_EQ (magnitude[0][0], 2.0f);
    EXPECT_EQ (magnitude[0][2048], 3.0f);
    EXPECT_NEAR (magnitude[0][5], 5.0f, 5.0f * 1e-3f); // the kernels' magnitudes are estimates
    // A silent bin may come out as a tiny estimate, hence a bound instead of equality.
    EXPECT_NEAR (magnitude[0][6], 0.0f, 1e-9f);

    // A nonzero offset shows whether the tables are read at offset + k. The last read, for k =
    // 2047, is at 2054, within the 2100 entries.
    const std::size_t offset = 7;
    for (std::size_t i = 0; i < 2100; ++i)
    {
        sine[0][i] = std::sin (0.01f * static_cast<float> (i));
        cosine[0][i] = std::cos (0.01f * static_cast<float> (i));
    }
    for (std::size_t k = 0; k <= 2048; ++k)
        magnitude[0][k] = 1.0f + static_cast<float> (k) / 1000.0f;
    engine.SpectrumFromMagnitude (offset, magnitude[0], sine[0], cosine[0], &rebuilt[0]);
    // The two real bins take no phase from the tables: bin 0 keeps its magnitude and bin 2048 gets
    // it with the sign turned.
    EXPECT_EQ (rebuilt[0][0], magnitude[0][0]);
    EXPECT_EQ (rebuilt[0][1], -magnitude[0][2048]);
    for (std::size_t k = 1; k < 2048; ++k)
    {
        ASSERT_EQ (rebuilt[0][2 * k], magnitude[0][k] * cosine[0][offset + k]) << "bin " << k;
        ASSERT_EQ (rebuilt[0][2 * k + 1], magnitude[0][k] * sine[0][offset + k]) << "bin " << k;
    }
}

TEST (FftEngine, UnalignedWholeChannelsGiveTheSameResults)
{
    FftEngine engine (64);
    const std::size_t n = engine.GetFftSize();
    AudioBuffer aligned (1, n), storage (1, n + 16), spectrumA (1, n), spectrumB (1, n), outputStorage (1, n + 16);
    const auto signal = RandomSignal (n, 5);
    Fill (aligned[0], signal);
    // The channel spans N samples, a full transform length, but starts one float into the storage,
    // so it needs no padding and still lacks the usual alignment.
    AudioChannel shifted (storage[0].begin() + 1, n);
    Fill (shifted, signal);

    engine.ForwardTransform (aligned[0], &spectrumA[0]);
    engine.ForwardTransform (shifted, &spectrumB[0]);
    // Equality is exact: the alignment of the input must not change how anything is rounded.
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ (spectrumA[0][i], spectrumB[0][i]);

    AudioChannel shiftedOutput (outputStorage[0].begin() + 3, n);
    // This overwrites the input signal, which is no longer needed once both spectra exist.
    engine.InverseTransform (spectrumA[0], &aligned[0]);
    engine.InverseTransform (spectrumA[0], &shiftedOutput);
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ (aligned[0][i], shiftedOutput[i]);
}

TEST (FftEngine, EnginesMayBeBuiltOnSeveralThreadsAtOnce)
{
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so the increments need no lock, and the counts are
    // read only after the joins.
    std::vector<int> failures (4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([t, &failures] {
            for (int round = 0; round < 10; ++round)
            {
                // The sizes run from 16 to 256 frames, and in a given round number the four
                // threads use four different ones.
                const std::size_t frames = 16u << ((t + round) % 5);
                FftEngine engine (frames);
                AudioBuffer block (1, frames), spectrum (1, engine.GetFftSize());
                block[0][frames / 2] = 1.0f;
                engine.ForwardTransform (block[0], &spectrum[0]);
                engine.InverseTransform (spectrum[0], &block[0]);
                if (std::fabs (block[0][frames / 2] - static_cast<float> (engine.GetFftSize())) > 1e-3f)
                    ++failures[static_cast<std::size_t> (t)];
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (int count : failures)
        EXPECT_EQ (count, 0);
}
// A game in the same process plans transforms of its own with FFTW on its own threads while engines are built.
TEST (FftEngine, OtherCodeMayPlanWithFftwMeanwhile)
{
    { FftEngine first (64); } // the first engine switches the planner
    std::vector<std::thread> threads;
    std::vector<int> failures (4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([t, &failures] {
            for (int round = 0; round < 20; ++round)
            {
                const int n = 32 << ((t + round) % 6);
                // Even threads build engines while odd threads plan directly. Over their rounds
                // both go through transform sizes 32 to 1024, because an engine for n / 2 frames
                // has size n.
                if (t % 2 == 0)
                {
                    FftEngine engine (static_cast<std::size_t> (n) / 2);
                    continue;
                }
                float* real = fftwf_alloc_real (static_cast<std::size_t> (n));
                fftwf_complex* bins = fftwf_alloc_complex (static_cast<std::size_t> (n / 2 + 1));
                // By default FFTW lets only the execution of plans run concurrently; creating and
                // destroying them shares planner state. No lock is taken here, so the test depends
                // on the switch made by the first engine.
                fftwf_plan plan = fftwf_plan_dft_r2c_1d (n, real, bins, FFTW_ESTIMATE);
                // The input is written after planning, the order that stays valid for planner
                // flags that overwrite the arrays. A signal of n ones sums to n in bin 0.
                std::fill (real, real + n, 1.0f);
                fftwf_execute (plan);
                if (std::fabs (bins[0][0] - static_cast<float> (n)) > 1e-3f)
                    ++failures[static_cast<std::size_t> (t)];
                fftwf_destroy_plan (plan);
                fftwf_free (bins);
                fftwf_free (real);
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (int count : failures)
        EXPECT_EQ (count, 0);
}
} // namespace
} // namespace spatial
