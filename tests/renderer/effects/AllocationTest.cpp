// Every processing call of the effects allocates nothing once its object is built.
#include "AllocationCounter.h"
#include "EffectsTestSupport.h"

#include "renderer/effects/EarlyReflectionRenderer.h"
#include "renderer/effects/NearFieldFilter.h"
#include "renderer/effects/ReverbOnsetShaper.h"
#include "renderer/effects/SourceGains.h"
#include "renderer/effects/ReverbTail.h"

#include <gtest/gtest.h>

#include <cmath>

namespace spatial
{
namespace
{
using tessary::test::CountHeapOperations;
using test::SourceRecord;

// The offset is the stream position of channel[0], so passing b * block makes each block take up
// the sine where the previous one ended. It writes into existing samples, so it can run inside the
// counted region.
void FillSignal(AudioChannel& channel, std::size_t offset)
{
    for (std::size_t i = 0; i < channel.GetFrameCount(); ++i)
        channel[i] = std::sin(0.013f * static_cast<float>(offset + i)) * 0.5f;
}

TEST(EffectsAllocation, SourceGainsAndNearField)
{
    constexpr std::size_t block = 256;
    NearFieldFilter filter(48000, block);
    AudioBuffer in(1, block);
    AudioBuffer out(1, block);
    SourceRecord source;
    source.position = Position(0.5f, 0.0f, -3.0f);
    std::vector<float> pan(2);
    // The filter, buffers and pan vector are built before the lambda runs, so their own
    // allocations stay out of the count.
    EXPECT_EQ(CountHeapOperations([&] {
                  for (std::size_t b = 0; b < 8; ++b)
                  {
                      FillSignal(in[0], b * block);
                      filter.Process(in[0], &out[0], b % 2 == 0);
                      UpdateSourceGains(0.8f, 0.5f, 0.3f, Position(), &source);
                      // Set after the gain update, so a model takes effect one block later: models
                      // 0, 1 and 2 are first used at b = 1, 2 and 3.
                      source.distanceRolloffModel = static_cast<int>(b % 3);
                      ComputeStereoPanGains(SphericalDirection(0.3f, 0.1f), pan);
                  }
              }),
              0u);
}

TEST(EffectsAllocation, EarlyReflections)
{
    constexpr std::size_t block = 256;
    EarlyReflectionRenderer renderer(48000, block);
    AudioBuffer in(1, block);
    AudioBuffer out(4, block);
    EXPECT_EQ(CountHeapOperations([&] {
                  for (std::size_t b = 0; b < 16; ++b)
                  {
                      // Updates fall on b = 0, 5, 10 and 15 and move the listener 0.5 m each time,
                      // so both freshly updated and settled blocks are counted.
                      if (b % 5 == 0)
                          renderer.Update(Position(), Orientation(), Position(4, 3, 5), 3000.0f,
                                          {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f},
                                          Position(0.1f * static_cast<float>(b), 0, 0));
                      FillSignal(in[0], b * block);
                      renderer.Process(in, &out);
                  }
              }),
              0u);
}

TEST(EffectsAllocation, Reverb)
{
    // The onset is more than 6000 and at most 6144 frames long, so 1500 cannot divide it and the
    // last partition is a partly filled one.
    for (const std::size_t block : {std::size_t{256}, std::size_t{1500}})
    {
        FftEngine engine(block);
        ReverbOnsetShaper onset(48000, block, &engine);
        SpectralTailReverb tail(48000, block);
        AudioBuffer in(1, block);
        AudioBuffer out(2, block);
        AudioBuffer tailOut(2, block);
        Rt60Set rt60 = {0.1f, 0.4f, 0.8f, 1.2f, 1.5f, 1.2f, 1.0f, 0.7f, 0.5f};
        EXPECT_EQ(CountHeapOperations([&] {
                      for (std::size_t b = 0; b < 40; ++b)
                      {
                          // At 256 frames a rebuild takes 24 blocks, so 14 updates in a row exceed
                          // the 12 jobs that can be active and include restarts of the oldest. The
                          // remaining blocks let the last rebuild finish inside the counted
                          // region.
                          if (b < 14)
                          {
                              rt60[4] += 0.01f;
                              onset.Update(rt60.data(), 0.8f);
                              tail.SetRt60Values(rt60.data());
                              // The gain drops to zero for one block and returns in the next,
                              // which covers both muting and unmuting.
                              tail.SetGain(b == 3 ? 0.0f : 0.8f);
                          }
                          FillSignal(in[0], b * block);
                          onset.Process(in, &out);
                          tail.Process(in[0], &tailOut[0], &tailOut[1]);
                      }
                  }),
                  0u)
            << "block " << block;
    }
}

} // namespace
} // namespace spatial
