// How loud the room comes back: the reverb's level against its feed, measured through the renderer's interface
// and compared with the level its definitions imply, and the room values a host cannot push below nothing.
#include "ApiTestSupport.h"
#include "ReverbLevelReference.h"
#include "UniqueName.h"
#include "WarningCapture.h"
#include "platform/system/SharedMemory.h"
#include "renderer/effects/ReverbTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
using spatial::test::ReverbTableRow;

/** The shared status block of this test binary is its own. */
class PrivateStatusBlock : public ::testing::Environment
{
public:
    void SetUp() override { ::setenv ("TESSARY_SHARED_STATUS_NAME", name.c_str(), 1); }
    void TearDown() override { tessary::platform::SharedMemoryBlock::remove (name); }

private:
    const std::string name = tessary::test::makeUniqueName ("tessary-test-room-level-status");
};

[[maybe_unused]] auto* const statusBlock = ::testing::AddGlobalTestEnvironment (new PrivateStatusBlock());

constexpr std::size_t kFrames = 1024;
constexpr int kRoomEffectsOnly = 4;

/** Steady output power per channel over the power of the source's signal. */
struct MeasuredLevel
{
    double left = 0.0;
    double right = 0.0;
};

double Decibels (double powerRatio)
{
    return 10.0 * std::log10 (powerRatio);
}

/** A renderer with room effects on and one source that feeds only the room. */
struct RoomOnly
{
    explicit RoomOnly (int rate) : api (spatial::test::MakeRenderer (2, kFrames, rate))
    {
        id = api->AddSoundObjectSource (kRoomEffectsOnly);
        api->EnableRoomEffects (true);
    }

    /** Feeds the source white Gaussian noise block by block; `take` sees each block fed and rendered. */
    void Play (std::size_t blocks, const std::function<void (const std::vector<float>&, const std::vector<float>&)>& take)
    {
        std::normal_distribution<float> noise (0.0f, 0.05f);
        std::vector<float> input (kFrames);
        std::vector<float> output (2 * kFrames);
        for (std::size_t block = 0; block < blocks; ++block)
        {
            for (float& s : input)
                s = noise (generator);
            api->SetSourceInterleavedInput (id, input.data(), 1, kFrames);
            std::fill (output.begin(), output.end(), 0.0f);
            api->RenderInterleavedOutput (2, kFrames, output.data());
            take (input, output);
        }
    }

    std::unique_ptr<spatial::SpatialAudioApi> api;
    int id = -1;
    std::mt19937 generator { 7 };
};

spatial::ReverbProperties UniformReverb (float rt60, float gain)
{
    spatial::ReverbProperties reverb;
    std::fill (std::begin (reverb.rt60), std::end (reverb.rt60), rt60);
    reverb.gain = gain;
    return reverb;
}

/** The reverb of the same time in every band, fed noise. It glides to new properties by what is left over about a
    second, so the measurement starts once the glide has come within a ten-thousandth and the tail has built up. */
MeasuredLevel MeasureReverb (int rate, float rt60, float gain, double settleSeconds, double measureSeconds)
{
    RoomOnly room (rate);
    room.api->SetReverbProperties (UniformReverb (rt60, gain));
    const auto blocks = [rate] (double seconds) { return static_cast<std::size_t> (seconds * rate / kFrames); };
    room.Play (blocks (settleSeconds), [] (const auto&, const auto&) {});
    double inputEnergy = 0.0;
    double leftEnergy = 0.0;
    double rightEnergy = 0.0;
    room.Play (blocks (measureSeconds), [&] (const std::vector<float>& input, const std::vector<float>& output) {
        for (std::size_t i = 0; i < kFrames; ++i)
        {
            inputEnergy += static_cast<double> (input[i]) * input[i];
            leftEnergy += static_cast<double> (output[2 * i]) * output[2 * i];
            rightEnergy += static_cast<double> (output[2 * i + 1]) * output[2 * i + 1];
        }
    });
    return { leftEnergy / inputEnergy, rightEnergy / inputEnergy };
}

/** A reverb time with the values of the table entry it selects at `rate`, reckoned in single precision as the
    reverb's definitions say; between the tables' anchors these are the generated values. */
ReverbTableRow TableRow (float rt60, int rate)
{
    const float scaled = rt60 * (static_cast<float> (rate) / 48000.0f);
    if (scaled < 0.15f)
        return { rt60, 0.0, 0.0, 0.0 };
    const auto index = std::min<std::size_t> (2484, static_cast<std::size_t> (scaled / 0.01f) - 15);
    return { rt60, spatial::TailFeedbackTable[index], spatial::TailInputGainTable[index],
             spatial::OnsetCurveGains[index] };
}

// The reverb gain g scales what each source sends into the reverb and the reverb's output: the reverb returns g
// times what its tables give against its feed, and g² times that against the source. Measured with noise through
// the whole renderer, for reverb times below the tables, on their anchors and between them, and at both rates,
// the level is the one the reverb's definitions imply.
TEST (RoomLevel, ReverbReturnsTheLevelItsDefinitionsImply)
{
    struct Case
    {
        int rate;
        ReverbTableRow row;
        float gain;
        double settleSeconds;
    };
    // Reverb times in the middle of a table entry; on the anchors (entries 0, 10, 100 and 1000) the values are
    // the anchors themselves.
    const std::vector<Case> cases {
        { 48000, { 0.1, 0.0, 0.0, 0.0 }, 1.0f, 12.0 }, // below the tables: no tail, a plain decaying onset
        { 48000, { 0.155, 0.23162645, 17.399672, 0.00024902762 }, 1.0f, 12.0 },
        { 48000, { 0.255, 0.42750019, 14.283918, 0.40801927 }, 1.0f, 12.0 },
        { 48000, TableRow (0.805f, 48000), 1.0f, 12.0 },
        { 48000, TableRow (0.805f, 48000), 0.5f, 12.0 },
        { 48000, TableRow (0.805f, 48000), 0.1f, 12.0 },
        { 48000, { 1.155, 0.83006817, 10.324885, 0.42845356 }, 1.0f, 12.0 },
        { 48000, { 10.155, 0.97907126, 8.4279413, 0.95234966 }, 0.25f, 20.0 },
        { 44100, { 0.1, 0.0, 0.0, 0.0 }, 1.0f, 12.0 },
        { 44100, { 1.255, 0.83006817, 10.324885, 0.42845356 }, 1.0f, 12.0 }, // entry 100 at 44.1 kHz
    };
    std::printf ("rate    RT60 s  gain   left dB vs source        right dB vs source       left dB vs feed\n"
                 "                       measured  implied       measured  implied\n");
    for (const auto& c : cases)
    {
        const auto implied = spatial::test::ImpliedReverbPowerRatio (c.row, spatial::OnsetEnvelopeCurves, c.rate, kFrames);
        const auto measured = MeasureReverb (c.rate, static_cast<float> (c.row.rt60), c.gain, c.settleSeconds, 8.0);
        const double sendDb = 20.0 * std::log10 (c.gain);
        const double impliedLeft = Decibels (implied.Left()) + 2.0 * sendDb;
        const double impliedRight = Decibels (implied.Right()) + 2.0 * sendDb;
        std::printf ("%5d  %6.3f  %5.2f   %8.2f %8.2f       %8.2f %8.2f       %+.2f\n", c.rate, c.row.rt60,
                     static_cast<double> (c.gain), Decibels (measured.left), impliedLeft, Decibels (measured.right),
                     impliedRight, Decibels (measured.left) - sendDb);
        const auto where = "rate " + std::to_string (c.rate) + ", RT60 " + std::to_string (c.row.rt60) + " s, gain "
                         + std::to_string (c.gain);
        EXPECT_NEAR (Decibels (measured.left), impliedLeft, 0.3) << where;
        EXPECT_NEAR (Decibels (measured.right), impliedRight, 0.3) << where;
    }
}

// A share of what reaches the room is at least nothing: a negative reflection, reverb or room-effects gain is
// taken as 0, so the room gives nothing back. Taken as it came, a negative reverb gain left the onset playing
// while the tail fell silent, and a negative send played the onset inverted.
TEST (RoomLevel, NegativeSharesSendNothingIntoTheRoom)
{
    struct Case
    {
        const char* name;
        float reflectionGain;
        float reverbGain;
        float roomEffectsGain;
        const char* warning;
    };
    const std::vector<Case> cases {
        { "reverb gain -0.5", 0.0f, -0.5f, 1.0f, "Reverb gain -0.5 clamped to 0" },
        { "reverb gain -1", 0.0f, -1.0f, 1.0f, "Reverb gain -1 clamped to 0" },
        { "room-effects gain -0.5", 1.0f, 0.5f, -0.5f, "Room effects gain -0.5 clamped to 0" },
        { "reflection gain -0.5", -0.5f, 0.0f, 1.0f, "Reflection gain -0.5 clamped to 0" },
    };
    for (const auto& c : cases)
    {
        RoomOnly room (48000);
        spatial::ReflectionProperties reflections;
        std::fill (std::begin (reflections.roomDimensions), std::end (reflections.roomDimensions), 4.0f);
        std::fill (std::begin (reflections.wallCoefficients), std::end (reflections.wallCoefficients), 0.7f);
        reflections.gain = c.reflectionGain;

        spatial::test::WarningCapture warnings;
        room.api->SetReflectionProperties (reflections);
        room.api->SetReverbProperties (UniformReverb (0.5f, c.reverbGain));
        room.api->SetSourceRoomEffectsGain (room.id, c.roomEffectsGain);
        EXPECT_EQ (warnings.GetText(), c.warning) << c.name;

        float loudest = 0.0f;
        room.Play (94, [&] (const auto&, const std::vector<float>& output) {
            for (const float s : output)
                loudest = std::max (loudest, std::abs (s));
        });
        EXPECT_EQ (loudest, 0.0f) << c.name;
    }
}
// The README states the reverb's level against its feed at gain 1 for a row of reverb times at 48 kHz (the mean
// of both channels, to a tenth of a decibel): they are the levels the definitions imply, to which the test above
// holds the renderer.
TEST (RoomLevel, TheReadmeStatesTheImpliedLevels)
{
    const std::vector<std::pair<float, double>> stated { { 0.1f, 30.2 }, { 0.15f, 28.1 }, { 0.25f, 30.3 },
                                                         { 0.5f, 33.6 }, { 0.8f, 35.9 },  { 1.0f, 36.7 },
                                                         { 2.0f, 39.8 }, { 5.0f, 45.5 },  { 10.0f, 50.5 },
                                                         { 25.0f, 57.2 }, { 30.0f, 57.2 } };
    for (const auto& [rt60, decibels] : stated)
    {
        const auto implied =
            spatial::test::ImpliedReverbPowerRatio (TableRow (rt60, 48000), spatial::OnsetEnvelopeCurves, 48000, kFrames);
        EXPECT_NEAR (Decibels ((implied.Left() + implied.Right()) / 2.0), decibels, 0.05) << "RT60 " << rt60 << " s";
    }
}
} // namespace
