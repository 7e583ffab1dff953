/*
 * Runs filters, gains and mixers for eight blocks inside a heap-operation counter and expects a
 * count of zero. Buffers, filters, mixers and gain vectors are all built before the counted
 * lambda, so only processing is measured. Inside it, coefficients, gains and the set of active
 * sources change from block to block, and the source mixer's output feeds the buffer mixer.
 */
#include "AllocationCounter.h"

#include "renderer/filters/BiquadSection.h"
#include "renderer/filters/BufferMixer.h"
#include "renderer/filters/FilterDesign.h"
#include "renderer/filters/Gains.h"
#include "renderer/filters/OnePoleLowpass.h"
#include "renderer/filters/RampedGain.h"
#include "renderer/filters/SourceMixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using spatial::AudioBuffer;
using tessary::test::CountHeapOperations;

TEST (FiltersAllocation, FilteringAndMixingNeverTouchTheHeap)
{
    AudioBuffer input (16, 256), output (16, 256);
    for (auto& channel : input)
        for (std::size_t i = 0; i < channel.GetFrameCount(); ++i)
            channel[i] = static_cast<float> (i % 17) / 17.0f;
    spatial::BiquadCoeffs low, high;
    spatial::MakeCrossoverCoeffs (48000, 1000.0f, low, high);
    spatial::BiquadSection section (low);
    spatial::OnePoleLowpass smoother (0.5f);
    spatial::RampedGain gain;
    spatial::SourceMixer mixer (16, 256, 128);
    spatial::BufferMixer sum (16, 256);
    const std::vector<float> gains (16, 0.5f), otherGains (16, 0.25f);

    const auto count = CountHeapOperations ([&] {
        for (int block = 0; block < 8; ++block)
        {
            section.SetCoefficients (block % 2 ? low : high);
            section.Filter (input[0], &output[0]);
            smoother.SetCoefficient (spatial::CutoffToPoleCoefficient (8000.0f, 48000));
            smoother.Filter (input[1], &output[1]);
            gain.Apply (block % 2 ? 1.0f : 0.2f, input[2], &output[2], block % 3 == 0);
            spatial::ApplyGainRamp (100, 0.0f, 1.0f, input[3], &output[3], true);
            spatial::ApplyConstantGain (5, 0.3f, input[3], &output[3], false);

            // Sources appear, skip blocks and come back: entries are reused, never allocated.
            mixer.Reset();
            for (int id = 0; id < 48; ++id)
            {
                if ((id + block) % 3 == 0)
                    continue;
                // Four id ranges take turns, so id 1 is mixed in block 0, gives way to 1001 in
                // block 1 and returns in block 4. Each block mixes 32 of the 48 ids.
                input.SetSourceId (id + 1000 * (block % 4));
                mixer.AddInput (input, id % 2 ? gains : otherGains);
            }
            // The negative id cannot collide with the ids set in the loop, which are all zero or
            // above.
            mixer.AddMonoInput (input[0], -5, gains);
            sum.Reset();
            // The output can be dereferenced here because inputs were added after the mixer's
            // Reset; without them it would be null.
            sum.AddInput (*mixer.GetOutput());
            sum.AddInput (input);
        }
    });
    EXPECT_EQ (count, 0u);
}
} // namespace
