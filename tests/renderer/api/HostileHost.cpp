// A hostile game, built with the sanitizers and knowing the renderer only by its public header: it loads
// libKavrelSpatial.so at run time, drives the largest, smallest and non-finite values into every setter while
// its audio thread renders, interleaved and planar by turns, and a second control thread keeps changing the
// master gain and the room switch, then sets sane values again. Every block it receives must be finite, and
// within one tail time of the sane values the output must carry the sources again; a flood of changes must not
// make an add report success for a source that never comes; at exit the leak checker must find nothing of the
// module's.
#include "renderer/api/SpatialAudioApi.h"

#include "PlainCChecks.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace
{
constexpr std::size_t kFrames = 256;
constexpr int kRate = 48000;
// The longest reverberation time of the sane room below, and once more for the glide to it and the filters.
constexpr float kSaneRt60 = 1.0f;
constexpr int kTailBlocks = static_cast<int> (2.0f * kSaneRt60 * kRate / kFrames) + 8;

const float kHostileValues[] = {
    3e38f, -3e38f, 1e30f, -1e30f, FLT_MAX, -FLT_MAX, FLT_MIN, -FLT_MIN, 1e-45f, 0.0f, -0.0f, 1e-30f, 1e7f,
    std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
    std::numeric_limits<float>::quiet_NaN(),
};

struct Scene
{
    spatial::SpatialAudioApi* api = nullptr;
    std::vector<int> objects;
    std::vector<int> fields;
    int stereo = -1;
    std::vector<float> noise = std::vector<float> (16 * kFrames);
    std::uint32_t seed = 1;
    float level = 0.2f;
    long nonFiniteSamples = 0;
    long nonFinitePlanarSamples = 0;
    // Games take their output interleaved or one buffer per channel: blocks alternate between the two.
    bool planar = false;

    void Feed()
    {
        for (float& s : noise)
        {
            seed = 1664525u * seed + 1013904223u;
            s = level * (static_cast<float> (seed >> 8) / 16777216.0f - 0.5f);
        }
        for (const int id : objects)
            api->SetSourceInterleavedInput (id, noise.data(), 1, kFrames);
        api->SetSourceInterleavedInput (stereo, noise.data(), 2, kFrames);
        const std::size_t channels[] = { 4, 9, 16 };
        for (std::size_t i = 0; i < fields.size(); ++i)
            api->SetSourceInterleavedInput (fields[i], noise.data(), channels[i], kFrames);
    }

    /** One block into `out` (interleaved, or the left channel followed by the right); true when it was rendered
        and every sample is finite. Counts the samples that are not. */
    bool Block (std::vector<float>& out)
    {
        Feed();
        planar = ! planar;
        float* const channels[] = { out.data(), out.data() + kFrames };
        const bool rendered = planar ? api->RenderPlanarOutput (2, kFrames, channels)
                                     : api->RenderInterleavedOutput (2, kFrames, out.data());
        if (! rendered)
            return false;
        const auto before = nonFiniteSamples;
        for (const float s : out)
            if (! std::isfinite (s))
                ++nonFiniteSamples;
        if (planar)
            nonFinitePlanarSamples += nonFiniteSamples - before;
        return nonFiniteSamples == before;
    }

    void SaneValues()
    {
        api->SetListenerPosition (0.0f, 0.0f, 0.0f);
        api->SetListenerRotation (0.0f, 0.0f, 0.0f, 1.0f);
        api->SetMasterGain (1.0f);
        api->EnableRoomEffects (true);
        spatial::ReflectionProperties room;
        room.roomDimensions[0] = room.roomDimensions[1] = room.roomDimensions[2] = 6.0f;
        room.cutoffFrequency = 5000.0f;
        for (float& c : room.wallCoefficients)
            c = 0.5f;
        room.gain = 0.5f;
        api->SetReflectionProperties (room);
        spatial::ReverbProperties reverb;
        for (float& t : reverb.rt60)
            t = kSaneRt60;
        reverb.gain = 0.3f;
        api->SetReverbProperties (reverb);
        for (std::size_t i = 0; i < objects.size(); ++i)
        {
            const int id = objects[i];
            api->SetSourceDistanceRolloff (id, 0, 1.0f, 100.0f);
            api->SetSourceDistanceAttenuation (id, 1.0f);
            api->SetSourcePosition (id, static_cast<float> (i) - 2.0f, 0.0f, -2.0f);
            api->SetSourceRoomEffectsGain (id, 1.0f);
            api->SetSourceRotation (id, 0.0f, 0.0f, 0.0f, 1.0f);
            api->SetSourceGain (id, 1.0f);
            api->SetSourceDirectivity (id, 0.0f, 1.0f);
            api->SetListenerDirectivity (id, 0.0f, 1.0f);
            api->SetSourceNearFieldGain (id, 0.0f);
            api->SetSourceOcclusion (id, 0.0f);
            api->SetSourceSpread (id, 0.0f);
        }
        for (const int id : fields)
        {
            api->SetSourceRotation (id, 0.0f, 0.0f, 0.0f, 1.0f);
            api->SetSourceGain (id, 1.0f);
            api->SetSourceRoomEffectsGain (id, 1.0f);
        }
        api->SetSourceGain (stereo, 1.0f);
    }
};

/** Every setter with every argument at v (the others sane), one block each. */
std::vector<std::function<void (Scene&, float)>> HostileSetters()
{
    return {
        [] (Scene& s, float v) { s.api->SetListenerPosition (v, v, v); },
        [] (Scene& s, float v) { s.api->SetListenerPosition (0.0f, v, 0.0f); },
        [] (Scene& s, float v) { s.api->SetListenerRotation (v, v, v, v); },
        [] (Scene& s, float v) { s.api->SetListenerRotation (0.0f, v, 0.0f, 1.0f); },
        [] (Scene& s, float v) { s.api->SetMasterGain (v); },
        [] (Scene& s, float v) {
            for (const int id : s.objects)
            {
                s.api->SetSourceDistanceAttenuation (id, v);
                s.api->SetSourceDistanceRolloff (id, 2, v, v);
                s.api->SetSourceDistanceRolloff (id, 0, v, std::abs (v));
                s.api->SetSourceDistanceRolloff (id, 1, -std::abs (v), v);
            }
        },
        [] (Scene& s, float v) {
            for (const int id : s.objects)
                s.api->SetSourcePosition (id, v, v, v);
        },
        [] (Scene& s, float v) {
            for (const int id : s.objects)
                s.api->SetSourcePosition (id, v, 0.0f, 1.0f);
        },
        [] (Scene& s, float v) {
            for (const int id : s.objects)
                s.api->SetSourceRoomEffectsGain (id, v);
            for (const int id : s.fields)
                s.api->SetSourceRoomEffectsGain (id, v);
        },
        [] (Scene& s, float v) {
            for (const int id : s.objects)
                s.api->SetSourceRotation (id, v, v, 0.0f, v);
            for (const int id : s.fields)
                s.api->SetSourceRotation (id, v, 0.0f, v, 1.0f);
        },
        [] (Scene& s, float v) {
            for (const int id : s.objects)
                s.api->SetSourceGain (id, v);
            for (const int id : s.fields)
                s.api->SetSourceGain (id, v);
            s.api->SetSourceGain (s.stereo, v);
        },
        [] (Scene& s, float v) {
            for (const int id : s.objects)
            {
                s.api->SetSourceDirectivity (id, v, v);
                s.api->SetListenerDirectivity (id, v, v);
            }
        },
        [] (Scene& s, float v) {
            for (const int id : s.objects)
            {
                s.api->SetSourceNearFieldGain (id, v);
                s.api->SetSourceOcclusion (id, v);
                s.api->SetSourceSpread (id, v);
            }
        },
        [] (Scene& s, float v) {
            spatial::ReflectionProperties room;
            for (float& p : room.roomPosition)
                p = v;
            for (float& d : room.roomDimensions)
                d = v;
            room.cutoffFrequency = v;
            for (float& c : room.wallCoefficients)
                c = v;
            room.gain = v;
            s.api->SetReflectionProperties (room);
        },
        [] (Scene& s, float v) {
            spatial::ReflectionProperties room;
            room.roomDimensions[0] = room.roomDimensions[1] = room.roomDimensions[2] = 4.0f;
            room.roomRotation[0] = v;
            room.roomRotation[3] = v;
            room.wallCoefficients[2] = v;
            room.gain = 1.0f;
            s.api->SetReflectionProperties (room);
        },
        [] (Scene& s, float v) {
            spatial::ReverbProperties reverb;
            for (float& t : reverb.rt60)
                t = v;
            reverb.gain = v;
            s.api->SetReverbProperties (reverb);
        },
        [] (Scene& s, float v) {
            spatial::ReverbProperties reverb;
            for (float& t : reverb.rt60)
                t = 2.0f;
            reverb.gain = v;
            s.api->SetReverbProperties (reverb);
        },
    };
}
} // namespace

int main()
{
    void* library = openLibrary();
    const auto create = reinterpret_cast<CreateSpatialAudioApiFunction> (findExport (library, "CreateSpatialAudioApi"));

    Scene scene;
    scene.api = create (2, kFrames, kRate);
    CHECK (scene.api != nullptr);
    if (scene.api == nullptr)
        return 1;
    for (int mode = 0; mode < 5; ++mode)
        scene.objects.push_back (scene.api->AddSoundObjectSource (mode));
    scene.stereo = scene.api->AddStereoSource (2);
    for (const std::size_t channels : { 4, 9, 16 })
        scene.fields.push_back (scene.api->AddAmbisonicSource (channels));
    scene.SaneValues();

    std::vector<float> out (2 * kFrames);
    for (int b = 0; b < 8; ++b)
        CHECK (scene.Block (out));

    // A second control thread switches what games switch most, all through the hostile part.
    std::atomic<bool> hostile { true };
    std::thread control ([&] {
        for (std::uint32_t n = 0; hostile.load(); ++n)
        {
            scene.api->SetMasterGain (n % 3 == 0 ? 3e38f : (n % 3 == 1 ? -1e30f : 1.0f));
            scene.api->EnableRoomEffects (n % 2 == 0);
            std::this_thread::yield();
        }
    });

    const auto setters = HostileSetters();
    for (const float v : kHostileValues)
        for (const auto& set : setters)
        {
            scene.SaneValues();
            set (scene, v);
            for (int b = 0; b < 3; ++b)
                scene.Block (out);
        }
    // Everything hostile at once, and then the loudest finite samples at the largest gains as well.
    for (const float v : kHostileValues)
    {
        for (const auto& set : setters)
            set (scene, v);
        for (int b = 0; b < 3; ++b)
            scene.Block (out);
    }
    for (const float v : { 3e38f, -3e38f, 1e30f })
    {
        for (const auto& set : setters)
            set (scene, v);
        scene.level = v;
        for (int b = 0; b < 3; ++b)
            scene.Block (out);
    }
    scene.level = 0.2f;
    hostile.store (false);
    control.join();
    // Whatever the settings and samples, the host never receives a sample that is not finite.
    if (scene.nonFiniteSamples != 0)
        std::fprintf (stderr, "%ld samples not finite while the values were hostile, %ld of them planar\n",
                      scene.nonFiniteSamples, scene.nonFinitePlanarSamples);
    CHECK (scene.nonFiniteSamples == 0);

    scene.SaneValues();
    for (int b = 0; b < kTailBlocks; ++b)
        scene.Block (out);
    int badBlocks = 0;
    float peak = 0.0f;
    for (int b = 0; b < 16; ++b)
    {
        badBlocks += scene.Block (out) ? 0 : 1;
        for (const float s : out)
            peak = std::fmax (peak, std::fabs (s));
    }
    if (badBlocks != 0)
        std::fprintf (stderr, "%d of 16 blocks after the tail time not finite\n", badBlocks);
    CHECK (badBlocks == 0);
    CHECK (peak > 0.01f);

    // The queue flood: 25,600 changes with no block between fill the task queue, and an add then says -1
    // rather than hand out an id whose source never comes; after a block the queue takes work again.
    for (int i = 0; i < 25600; ++i)
        scene.api->SetMasterGain (1.0f);
    CHECK (scene.api->AddSoundObjectSource (3) == -1);
    CHECK (scene.Block (out));
    const int late = scene.api->AddSoundObjectSource (3);
    CHECK (late >= 0);
    scene.objects.push_back (late);
    CHECK (scene.Block (out));

    delete scene.api;
    // The module stays loaded until the process ends, as a game keeps its audio plugin.
    (void) library;
    return failures == 0 ? 0 : 1;
}
