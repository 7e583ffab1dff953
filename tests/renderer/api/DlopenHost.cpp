// A host that knows the renderer only by its public header: it loads libKavrelSpatial.so at run time, makes the
// renderer through the exported factory, calls all 36 slots through the interface and deletes it.
#include "renderer/api/SpatialAudioApi.h"

#include "PlainCChecks.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

int main()
{
    void* library = openLibrary();
    const auto create = reinterpret_cast<CreateSpatialAudioApiFunction> (findExport (library, "CreateSpatialAudioApi"));

    constexpr std::size_t frames = 256;
    spatial::SpatialAudioApi* api = create (2, frames, 48000);
    CHECK (api != nullptr);
    if (api == nullptr)
        return 1;

    const int field = api->AddAmbisonicSource (4);
    const int stereo = api->AddStereoSource (2);
    const int object = api->AddSoundObjectSource (3);
    CHECK (field == 0 && stereo == 1 && object == 2);

    api->SetListenerPosition (0.0f, 0.0f, 0.0f);
    api->SetListenerRotation (0.0f, 0.0f, 0.0f, 1.0f);
    api->SetMasterGain (1.0f);
    api->SetLoudspeakerMode (false);
    api->SetSourceDistanceAttenuation (object, 1.0f);
    api->SetSourceDistanceRolloff (object, 0, 1.0f, 100.0f);
    api->SetSourcePosition (object, -1.0f, 0.0f, 0.0f);
    api->SetSourceRoomEffectsGain (object, 1.0f);
    api->SetSourceRotation (object, 0.0f, 0.0f, 0.0f, 1.0f);
    api->SetSourceGain (object, 1.0f);
    api->SetSourceDirectivity (object, 0.0f, 1.0f);
    api->SetListenerDirectivity (object, 0.0f, 1.0f);
    api->SetSourceNearFieldGain (object, 0.0f);
    api->SetSourceOcclusion (object, 0.0f);
    api->SetSourceSpread (object, 0.0f);
    api->EnableRoomEffects (true);
    spatial::ReflectionProperties reflections;
    reflections.roomDimensions[0] = reflections.roomDimensions[1] = reflections.roomDimensions[2] = 4.0f;
    reflections.gain = 0.5f;
    api->SetReflectionProperties (reflections);
    spatial::ReverbProperties reverb;
    reverb.rt60[5] = 0.4f;
    reverb.gain = 0.2f;
    api->SetReverbProperties (reverb);

    std::vector<float> mono (frames), quad (4 * frames), pair (2 * frames);
    std::vector<std::int16_t> mono16 (frames), pair16 (2 * frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        mono[i] = 0.5f * std::sin (0.05f * static_cast<float> (i));
        mono16[i] = static_cast<std::int16_t> (mono[i] * 32767.0f);
        quad[4 * i] = mono[i];
        pair[2 * i] = pair[2 * i + 1] = mono[i];
        pair16[2 * i] = pair16[2 * i + 1] = mono16[i];
    }
    const float* pairChannels[2] = { mono.data(), mono.data() };
    const std::int16_t* pairChannels16[2] = { mono16.data(), mono16.data() };

    std::vector<float> outFloat (2 * frames);
    std::vector<std::int16_t> out16 (2 * frames);
    float* planarFloat[2] = { outFloat.data(), outFloat.data() + frames };
    std::int16_t* planar16[2] = { out16.data(), out16.data() + frames };

    // One block per output form, each fed through a different input form.
    api->SetSourceInterleavedInput (stereo, pair16.data(), 2, frames);
    api->SetSourceInterleavedInput (field, quad.data(), 4, frames);
    CHECK (api->RenderInterleavedOutput (2, frames, out16.data()));
    api->SetSourceInterleavedInput (stereo, pair.data(), 2, frames);
    api->SetSourceInterleavedInput (object, mono.data(), 1, frames);
    CHECK (api->RenderInterleavedOutput (2, frames, outFloat.data()));
    api->SetSourcePlanarInput (stereo, pairChannels16, 2, frames);
    CHECK (api->RenderPlanarOutput (2, frames, planar16));
    api->SetSourcePlanarInput (stereo, pairChannels, 2, frames);
    CHECK (api->RenderPlanarOutput (2, frames, planarFloat));
    bool finite = true;
    for (const float s : outFloat)
        finite = finite && std::isfinite (s);
    CHECK (finite);

    // The test runs with an empty data folder and a service address where nothing listens (CMakeLists.txt).
    const auto waitUntilIdle = reinterpret_cast<bool (*) (int)> (findExport (library, "kavrelWaitUntilIdle"));
    api->LoadKavrelData ("session", "en", false, nullptr, nullptr, nullptr);
    CHECK (waitUntilIdle (60000));
    CHECK (! api->EnablePersonalHrtf (true, 0));
    CHECK (! api->LaunchWebApp ("session", "en"));
    CHECK (api->GetLocalSessionIDCount() == 0);
    const SessionResult session = api->GetLocalSessionID (0);
    CHECK (session.code == -1);

    api->RemoveSource (field);
    CHECK (api->RenderInterleavedOutput (2, frames, outFloat.data()));

    delete api;

    // A refused format is still a renderer, one that refuses everything.
    spatial::SpatialAudioApi* incomplete = create (2, 16385, 48000);
    CHECK (incomplete != nullptr);
    if (incomplete != nullptr)
    {
        CHECK (incomplete->AddStereoSource (2) == -1);
        CHECK (! incomplete->RenderInterleavedOutput (2, 16385, outFloat.data()));
        delete incomplete;
    }

    // The module stays loaded until the process ends, as a game keeps its audio plugin: unloading it would take
    // FFTW's process-wide planner memory down with it.
    (void) library;
    return failures == 0 ? 0 : 1;
}
