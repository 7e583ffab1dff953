// A game that knows the renderer only by its public header drives one room to values no room has, holds them
// for 200 blocks and sets sane ones again. Every sample it receives must be finite, and 1.5 s after the sane
// values its output must be as loud as the same scene's with sane values all along, within a factor of 2.
// Without arguments it plays the mix as the graph makes it; with `--session KEY` it first loads that session's
// personal profile from the service the environment names and plays through the output chain (EQs, limiter).
// Built like the hostile host, with the address, leak and undefined-behaviour sanitizers.
#include "renderer/api/SpatialAudioApi.h"

#include "PlainCChecks.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

namespace
{
constexpr std::size_t kFrames = 256;
constexpr int kRate = 48000;
constexpr double kBlocksPerSecond = static_cast<double> (kRate) / kFrames;
// Every case holds its values from the first block on, but one that plays sane values first, as a game does
// before its settings go wrong.
constexpr int kSaneBlocksFirst = static_cast<int> (0.5 * kBlocksPerSecond);
constexpr int kHeldBlocks = 200;
constexpr int kRoomOffBlocks = 20;
constexpr int kSettleBlocks = static_cast<int> (1.5 * kBlocksPerSecond) + 1;
constexpr int kMeasuredBlocks = static_cast<int> (0.5 * kBlocksPerSecond);
// 0.35 RMS.
constexpr double kSineAmplitude = 0.35 * std::numbers::sqrt2;
constexpr double kSineHz = 1000.0;
constexpr int kLoadWaitMs = 120000;

struct RoomValues
{
    float walls;
    float reflectionGain;
    float reverbGain;
    float roomEffectsGain;
    float masterGain;
};

constexpr RoomValues kSane { 0.7f, 0.3f, 0.3f, 0.5f, 1.0f };

struct Case
{
    const char* name;
    RoomValues held;
    bool saneFirst;
    bool roomEffectsOffAndOn;
};

const Case kCases[] = {
    { "walls 3e38, room gains 1000", { 3e38f, 1000.0f, 1000.0f, 1000.0f, 1.0f }, false, false },
    { "walls 3e38, sane gains", { 3e38f, 0.3f, 0.3f, 0.5f, 1.0f }, false, false },
    { "walls 1e30, room gains 1000", { 1e30f, 1000.0f, 1000.0f, 1000.0f, 1.0f }, false, false },
    { "walls 1e20, reverb gain 0.3, other room gains 1000", { 1e20f, 1000.0f, 0.3f, 1000.0f, 1.0f }, false, false },
    { "walls 1e10, reverb gain 0.3, other room gains 1000", { 1e10f, 1000.0f, 0.3f, 1000.0f, 1.0f }, false, false },
    { "walls 0.7, room gains and master 1000", { 0.7f, 1000.0f, 1000.0f, 1000.0f, 1000.0f }, false, false },
    { "walls 2, room gains and master 1000", { 2.0f, 1000.0f, 1000.0f, 1000.0f, 1000.0f }, false, false },
    { "walls 3e38, room gains 1000, room effects off and on", { 3e38f, 1000.0f, 1000.0f, 1000.0f, 1.0f }, false,
      true },
    { "walls 3e38, room gains 1000 after sane values", { 3e38f, 1000.0f, 1000.0f, 1000.0f, 1.0f }, true, false },
};

/** The result code of the last profile load that finished. */
struct LoadResult
{
    std::atomic<int> code { SyncResultNone };

    static void OnStatus (int stage, const SessionResult* result, std::int64_t, std::int64_t, void* user)
    {
        if (stage == SyncStageFinished && result != nullptr)
            static_cast<LoadResult*> (user)->code.store (result->code);
    }
};

class Host
{
public:
    explicit Host (const char* session) : library (openLibrary()), sessionKey (session)
    {
        create = reinterpret_cast<CreateSpatialAudioApiFunction> (findExport (library, "CreateSpatialAudioApi"));
        waitUntilIdle = reinterpret_cast<bool (*) (int)> (findExport (library, "kavrelWaitUntilIdle"));
    }

    /** A renderer, with the personal profile on when a session is given; null when either fails. */
    spatial::SpatialAudioApi* MakeRenderer()
    {
        auto* api = create (2, kFrames, kRate);
        if (api == nullptr || sessionKey == nullptr)
            return api;
        // The first load of a session opens its onboarding; the local service completes it for the next.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            LoadResult result;
            api->LoadKavrelData (sessionKey, "en", false, LoadResult::OnStatus, &result, nullptr);
            CHECK (waitUntilIdle (kLoadWaitMs));
            if (result.code.load() != SyncResultOnboardingStarted)
                break;
        }
        if (api->EnablePersonalHrtf (true, 0))
            return api;
        std::fprintf (stderr, "the personal profile of session %s did not load\n", sessionKey);
        delete api;
        return nullptr;
    }

private:
    void* library;
    const char* sessionKey;
    CreateSpatialAudioApiFunction create = nullptr;
    bool (*waitUntilIdle) (int) = nullptr;
};

/** One sound object at (1, 0, -1) in a 5 m room with RT60 0.8 s, playing a sine, its output taken block by
    block in the float forms, interleaved and planar by turns. */
class RoomScene
{
public:
    explicit RoomScene (spatial::SpatialAudioApi& renderer) : api (renderer), source (api.AddSoundObjectSource (3))
    {
        api.SetSourcePosition (source, 1.0f, 0.0f, -1.0f);
        api.EnableRoomEffects (true);
    }

    void Set (const RoomValues& values)
    {
        spatial::ReflectionProperties room;
        for (float& d : room.roomDimensions)
            d = 5.0f;
        room.cutoffFrequency = 5000.0f;
        for (float& c : room.wallCoefficients)
            c = values.walls;
        room.gain = values.reflectionGain;
        api.SetReflectionProperties (room);
        spatial::ReverbProperties reverb;
        for (float& t : reverb.rt60)
            t = 0.8f;
        reverb.gain = values.reverbGain;
        api.SetReverbProperties (reverb);
        api.SetSourceRoomEffectsGain (source, values.roomEffectsGain);
        api.SetMasterGain (values.masterGain);
    }

    /** Plays `blocks` blocks; returns the RMS of their output. */
    double Play (int blocks)
    {
        double energy = 0.0;
        for (int b = 0; b < blocks; ++b)
            energy += Block();
        return std::sqrt (energy / (static_cast<double> (blocks) * 2.0 * kFrames));
    }

    long nonFiniteSamples = 0;
    int unrenderedBlocks = 0;

private:
    double Block()
    {
        for (std::size_t i = 0; i < kFrames; ++i, ++sample)
            input[i] = static_cast<float> (kSineAmplitude
                                           * std::sin (2.0 * std::numbers::pi * kSineHz * static_cast<double> (sample)
                                                       / kRate));
        api.SetSourceInterleavedInput (source, input.data(), 1, kFrames);
        float* planar[2] = { output.data(), output.data() + kFrames };
        const bool rendered = (sample / kFrames) % 2 == 0 ? api.RenderInterleavedOutput (2, kFrames, output.data())
                                                           : api.RenderPlanarOutput (2, kFrames, planar);
        unrenderedBlocks += rendered ? 0 : 1;
        double energy = 0.0;
        for (const float s : output)
        {
            if (! std::isfinite (s))
                ++nonFiniteSamples;
            else
                energy += static_cast<double> (s) * s;
        }
        return energy;
    }

    spatial::SpatialAudioApi& api;
    int source;
    std::uint64_t sample = 0;
    std::vector<float> input = std::vector<float> (kFrames);
    std::vector<float> output = std::vector<float> (2 * kFrames);
};

/** The RMS of the sane scene in the window every case measures, once it plays steadily. */
double SaneLevel (Host& host)
{
    auto* api = host.MakeRenderer();
    CHECK (api != nullptr);
    if (api == nullptr)
        return 0.0;
    RoomScene scene (*api);
    scene.Set (kSane);
    scene.Play (kSaneBlocksFirst + kHeldBlocks + kSettleBlocks);
    const double level = scene.Play (kMeasuredBlocks);
    CHECK (scene.nonFiniteSamples == 0 && scene.unrenderedBlocks == 0);
    delete api;
    return level;
}

void RunCase (Host& host, const Case& c, double saneLevel)
{
    auto* api = host.MakeRenderer();
    CHECK (api != nullptr);
    if (api == nullptr)
        return;
    RoomScene scene (*api);
    if (c.saneFirst)
    {
        scene.Set (kSane);
        scene.Play (kSaneBlocksFirst);
    }
    scene.Set (c.held);
    scene.Play (kHeldBlocks);
    if (c.roomEffectsOffAndOn)
    {
        api->EnableRoomEffects (false);
        scene.Play (kRoomOffBlocks);
        api->EnableRoomEffects (true);
    }
    scene.Set (kSane);
    scene.Play (kSettleBlocks);
    const double level = scene.Play (kMeasuredBlocks);

    const bool recovered = level < 2.0 * saneLevel && level > 0.5 * saneLevel;
    if (scene.nonFiniteSamples != 0 || scene.unrenderedBlocks != 0 || ! recovered)
        std::fprintf (stderr, "%s: %ld non-finite samples, %d blocks not rendered, RMS %g after 1.5 s (sane: %g)\n",
                      c.name, scene.nonFiniteSamples, scene.unrenderedBlocks, level, saneLevel);
    CHECK (scene.nonFiniteSamples == 0);
    CHECK (scene.unrenderedBlocks == 0);
    CHECK (recovered);
    delete api;
}
} // namespace

int main (int argc, char** argv)
{
    const char* session = argc == 3 && std::strcmp (argv[1], "--session") == 0 ? argv[2] : nullptr;
    if (argc != 1 && session == nullptr)
    {
        std::fprintf (stderr, "usage: %s [--session KEY]\n", argv[0]);
        return 2;
    }

    Host host (session);
    const double saneLevel = SaneLevel (host);
    CHECK (saneLevel > 0.1);
    for (const auto& c : kCases)
        RunCase (host, c, saneLevel);

    // The module stays loaded until the process ends, as a game keeps its audio plugin.
    return failures == 0 ? 0 : 1;
}
