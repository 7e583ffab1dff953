#include "renderer/effects/EarlyReflectionRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace spatial
{
namespace
{
constexpr int kRate = 48000;
constexpr std::size_t kBlock = 256;

// The renderer's reflection properties of a 4 x 3 x 5 m room.
struct RoomRecord : ReflectionProperties
{
    RoomRecord()
    {
        roomDimensions[0] = 4;
        roomDimensions[1] = 3;
        roomDimensions[2] = 5;
    }
};

// Runs the renderer over a mono signal block by block and collects the four output channels.
std::vector<std::vector<float>> Render(EarlyReflectionRenderer& renderer, const std::vector<float>& signal)
{
    AudioBuffer in(1, kBlock);
    AudioBuffer out(4, kBlock);
    std::vector<std::vector<float>> channels(4);
    for (std::size_t start = 0; start < signal.size(); start += kBlock)
    {
        for (std::size_t i = 0; i < kBlock; ++i)
            in[0][i] = start + i < signal.size() ? signal[start + i] : 0.0f;
        renderer.Process(in, &out);
        for (std::size_t c = 0; c < 4; ++c)
            channels[c].insert(channels[c].end(), out[c].begin(), out[c].end());
    }
    return channels;
}

TEST(EarlyReflections, WallDistancesOfAListenerInTheCentre)
{
    std::array<Reflection, kWallCount> reflections{};
    ComputeWallReflections(Position(), Position(4, 3, 5), {1, 1, 1, 1, 1, 1}, reflections);
    const float distances[] = {3, 3, 2.5f, 2.5f, 3.5f, 3.5f};
    for (std::size_t i = 0; i < kWallCount; ++i)
    {
        EXPECT_FLOAT_EQ(reflections[i].delay, distances[i] / 343.0f) << i;
        EXPECT_FLOAT_EQ(reflections[i].magnitude, 1.0f / distances[i]) << i;
    }
    EXPECT_FLOAT_EQ(MaxReflectionDelay(reflections), 3.5f / 343.0f);

    // Off centre: the near wall is closer, the far one further.
    ComputeWallReflections(Position(1, 0, 0), Position(4, 3, 5), {1, 1, 1, 1, 1, 1}, reflections);
    EXPECT_FLOAT_EQ(reflections[0].delay, 4.0f / 343.0f);
    EXPECT_FLOAT_EQ(reflections[1].delay, 2.0f / 343.0f);

    ComputeWallReflections(Position(2.5f, 0, 0), Position(4, 3, 5), {1, 1, 1, 1, 1, 1}, reflections);
    for (const Reflection& r : reflections)
    {
        EXPECT_EQ(r.delay, 0.0f);
        EXPECT_EQ(r.magnitude, 0.0f);
    }
}

TEST(EarlyReflections, EachWallFeedsItsChannelWithItsSign)
{
    // Wall i: delay in frames at 48 kHz, ambisonic channel and sign.
    struct Case
    {
        std::size_t channel;
        float sign;
        float distance;
    };
    const Case cases[kWallCount] = {{1, 1, 3}, {1, -1, 3}, {2, -1, 2.5f}, {2, 1, 2.5f}, {3, 1, 3.5f}, {3, -1, 3.5f}};
    for (std::size_t wall = 0; wall < kWallCount; ++wall)
    {
        EarlyReflectionRenderer renderer(kRate, kBlock);
        RoomRecord room;
        room.wallCoefficients[wall] = 1.0f;
        renderer.Update(room, Position());
        Render(renderer, std::vector<float>(12 * kBlock, 0.0f)); // the gain ramps in

        std::vector<float> impulse(4 * kBlock, 0.0f);
        impulse[0] = 1.0f;
        const auto out = Render(renderer, impulse);
        const auto delay = static_cast<std::size_t>(cases[wall].distance / 343.0f * kRate);
        const float magnitude = 1.0f / cases[wall].distance;
        for (std::size_t c = 0; c < 4; ++c)
            for (std::size_t i = 0; i < out[c].size(); ++i)
            {
                float expected = 0.0f;
                if (i == delay && c == 0)
                    expected = magnitude;
                else if (i == delay && c == cases[wall].channel)
                    expected = cases[wall].sign * magnitude;
                ASSERT_NEAR(out[c][i], expected, 1e-6) << "wall " << wall << " channel " << c << " frame " << i;
            }
    }
}

TEST(EarlyReflections, RoomRotationAndPositionMoveTheListener)
{
    // The room turned by 90 degrees about y and moved: the listener sits 1 m from the room's centre along the
    // room's own x axis, which is the world's -z axis.
    EarlyReflectionRenderer renderer(kRate, kBlock);
    const float half = std::sqrt(0.5f);
    renderer.Update(Position(0, 0, 1), Orientation(half, 0, half, 0), Position(4, 3, 5), 0.0f,
                    {1, 1, 1, 1, 1, 1}, Position(0, 0, 0));
    // The room's x axis points along world -z, so the listener at world z = 0 is at room x = +1: wall 0 is 4 m
    // away, the longest of all (wall 1 is 2 m, the z walls 3.5 m).
    EXPECT_EQ(renderer.GetTailLength(), static_cast<std::size_t>(4.0f / 343.0f * kRate) + kBlock);
}

TEST(EarlyReflections, ListenerOutsideFadesToSilence)
{
    EarlyReflectionRenderer renderer(kRate, kBlock);
    RoomRecord room;
    for (float& c : room.wallCoefficients)
        c = 1.0f;
    renderer.Update(room, Position());
    std::vector<float> noise(8 * kBlock);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = std::sin(0.37f * static_cast<float>(i * i % 101));
    Render(renderer, noise);

    renderer.Update(room, Position(10, 0, 0));
    EXPECT_EQ(renderer.GetTailLength(), kBlock);
    const auto out = Render(renderer, std::vector<float>(noise.begin(), noise.end()));
    // The ramps reach 0 within 0.4 × 2048 frames of the cross-fade block; silence from then on.
    for (std::size_t c = 0; c < 4; ++c)
        for (std::size_t i = 4 * kBlock; i < out[c].size(); ++i)
            ASSERT_EQ(out[c][i], 0.0f) << c << " " << i;
}

TEST(EarlyReflections, LongDelaysAreHeldAtTwoSecondsButTheTailIsNot)
{
    EarlyReflectionRenderer renderer(kRate, kBlock);
    RoomRecord room;
    room.roomDimensions[0] = 2000.0f;
    room.wallCoefficients[0] = 1001.0f; // magnitude 1
    renderer.Update(room, Position());
    EXPECT_EQ(renderer.GetTailLength(), static_cast<std::size_t>(1001.0f / 343.0f * kRate) + kBlock);
    Render(renderer, std::vector<float>(4 * kBlock, 0.0f));
    std::vector<float> impulse(2 * kRate + 2 * kBlock, 0.0f);
    impulse[0] = 1.0f;
    const auto out = Render(renderer, impulse);
    EXPECT_NEAR(out[0][2 * kRate], 1.0f, 1e-6);
    EXPECT_NEAR(out[1][2 * kRate], 1.0f, 1e-6);
}

TEST(EarlyReflections, CutoffFiltersTheReflections)
{
    for (const float cutoff : {0.0f, 20.0f, 2000.0f})
    {
        EarlyReflectionRenderer renderer(kRate, kBlock);
        RoomRecord room;
        room.cutoffFrequency = cutoff;
        room.wallCoefficients[0] = 3.0f; // magnitude 1
        renderer.Update(room, Position());
        Render(renderer, std::vector<float>(12 * kBlock, 0.0f));
        std::vector<float> impulse(4 * kBlock, 0.0f);
        impulse[0] = 1.0f;
        const auto out = Render(renderer, impulse);
        const auto delay = static_cast<std::size_t>(3.0f / 343.0f * kRate);
        if (cutoff <= 20.0f)
        {
            EXPECT_NEAR(out[0][delay], 1.0f, 1e-6) << cutoff;
        }
        else
        {
            // One-pole low-pass y = (1 − c) x + c y₋₁ with c = rate / (2π f + rate).
            const double c = kRate / (2.0 * 3.14159265358979 * cutoff + kRate);
            EXPECT_NEAR(out[0][delay], 1.0 - c, 1e-5);
            EXPECT_NEAR(out[0][delay + 1], (1.0 - c) * c, 1e-5);
        }
    }
}

TEST(EarlyReflections, UpdateBlockCrossFadesOldAndNewDelays)
{
    // Coefficients proportional to the wall distances keep every magnitude at 0.25, so a move of the listener
    // changes only the delays and the gains stay settled.
    auto coefficientsFor = [](float x) {
        return std::array<float, kWallCount>{0.25f * (2 + x + 1), 0.25f * (2 - x + 1), 0.25f * 2.5f,
                                             0.25f * 2.5f,        0.25f * 3.5f,        0.25f * 3.5f};
    };
    EarlyReflectionRenderer renderer(kRate, kBlock);
    renderer.Update(Position(), Orientation(), Position(4, 3, 5), 0.0f, coefficientsFor(0.0f), Position());
    std::vector<float> signal(12 * kBlock);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = std::sin(0.01f * static_cast<float>(i)) + 0.3f * std::sin(0.23f * static_cast<float>(i));

    const std::vector<float> first(signal.begin(), signal.begin() + 8 * kBlock);
    Render(renderer, first);
    renderer.Update(Position(), Orientation(), Position(4, 3, 5), 0.0f, coefficientsFor(1.0f), Position(1, 0, 0));
    const std::vector<float> second(signal.begin() + 8 * kBlock, signal.end());
    const auto out = Render(renderer, second);

    auto render = [&](float x, std::size_t frame) {
        // Channel 0: the six walls, each 0.25 × the input delayed by its distance / 343 s.
        const float distances[] = {2 + x + 1, 2 - x + 1, 2.5f, 2.5f, 3.5f, 3.5f};
        double sum = 0.0;
        for (const float d : distances)
        {
            const auto delay = static_cast<std::size_t>(d / 343.0f * kRate);
            sum += 0.25 * signal[frame - delay];
        }
        return sum;
    };
    for (std::size_t i = 0; i < kBlock; ++i)
    {
        const double ramp = static_cast<double>(i) / kBlock;
        const double expected = ramp * render(1.0f, 8 * kBlock + i) + (1.0 - ramp) * render(0.0f, 8 * kBlock + i);
        ASSERT_NEAR(out[0][i], expected, 1e-5) << i;
    }
    for (std::size_t i = kBlock; i < 4 * kBlock; ++i)
        ASSERT_NEAR(out[0][i], render(1.0f, 8 * kBlock + i), 1e-5) << i;
}
} // namespace
} // namespace spatial
