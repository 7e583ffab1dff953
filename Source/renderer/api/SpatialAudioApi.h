// The renderer's public C++ interface and the exported factory that makes it.
#pragma once

#include "KavrelSpatial.h"
#include "renderer/settings/RoomProperties.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace spatial
{
class LimiterStage;
class HpeqStage;
class PresetEqStage;

/** The spatial renderer as the game-side host sees it: made by CreateSpatialAudioApi, driven through these
    operations and destroyed through the virtual destructor.

    The order of the declarations below is the binary interface with the host (the virtual table): never
    reorder, insert or remove one. Under the Itanium C++ ABI the destructor takes two table entries, so the
    table is binary-compatible with hosts compiled against this header with g++ or clang, not with another
    ABI's layout.

    Threads: the host's own thread creates and destroys the renderer; its audio thread calls the output
    operations and the source-input operations; every other operation may come from any thread at any time.
    Operations that change what is rendered only queue the change, which the next output or input call applies
    before anything else, in the order of the calls. When the queue is full the change is dropped with a warning
    (an add then returns -1). Refusals write a warning to the renderer's warning stream and show in the result
    (false, -1) or as no effect; nothing throws. Non-finite values and the zero quaternion are refused, and every
    rotation is made unit length, once, as it enters. Values beyond the ranges the renderer takes are clamped to
    them with a warning: the master gain, each source's gain and near-field gain and the distance attenuation to
    +-1000 (60 dB); the room's shares (the gain of either room record and each source's room-effects gain) to
    [0, 1]; wall coefficients to [-1, 1]. Reverb times beyond [0, 30] s count as the nearer end.
    The output and input calls flush denormals to zero while they run and give the thread its own setting back.

    The base owns the three output stages (limiter, headphone EQ, preset EQ), which the implementation makes. */
class SpatialAudioApi
{
public:
    /** Releases the preset-EQ stage, then the headphone-EQ stage, then the limiter stage. Declared pure (and
        defined in the module) so that no function of this class anchors its type information in the module:
        a host compiler emits its own, which type-checking hosts (sanitizers, dynamic_cast) need. */
    virtual ~SpatialAudioApi() = 0;

    /** Audio thread. Renders the next block into the host's stereo buffer (numChannels 2, numFrames the frames
        per buffer given to the factory). False, with the buffer untouched, when the call was refused or nothing
        was mixed in this block. */
    virtual bool RenderInterleavedOutput (std::size_t numChannels, std::size_t numFrames, std::int16_t* buffer) = 0;
    virtual bool RenderInterleavedOutput (std::size_t numChannels, std::size_t numFrames, float* buffer) = 0;
    virtual bool RenderPlanarOutput (std::size_t numChannels, std::size_t numFrames, std::int16_t* const* channels) = 0;
    virtual bool RenderPlanarOutput (std::size_t numChannels, std::size_t numFrames, float* const* channels) = 0;

    /** Listener pose in metres (x right, y up, straight ahead is -z) and as a quaternion (any length but 0). */
    virtual void SetListenerPosition (float x, float y, float z) = 0;
    virtual void SetListenerRotation (float x, float y, float z, float w) = 0;
    virtual void SetMasterGain (float gain) = 0;
    /** While on, the binaural decoders put out a plain stereo downmix. */
    virtual void SetLoudspeakerMode (bool enabled) = 0;

    /** A sound field of 4, 9 or 16 channels (more are cut to 16); -1 when refused. Every add returns -1 also when
        the task queue is full, and while 512 sources exist or are queued to (a removal frees its place once the
        next output or input call has carried it out): an id returned always names a source that will exist. */
    virtual int AddAmbisonicSource (std::size_t numChannels) = 0;
    /** A stereo stream played without spatialisation (at most 2 input channels); -1 when refused. */
    virtual int AddStereoSource (std::size_t numChannels) = 0;
    /** A mono source placed in space: 0 stereo panning, 1 to 3 binaural of order 1 to 3, 4 room effects
        only; any other mode renders as 3. */
    virtual int AddSoundObjectSource (int renderingMode) = 0;
    virtual void RemoveSource (int sourceId) = 0;

    /** Audio thread. The source's next block: numFrames must be the frames per buffer. Mono into a stereo
        source feeds both channels; extra channels are ignored; too few channels are refused. */
    virtual void SetSourceInterleavedInput (int sourceId, const std::int16_t* audio, std::size_t numChannels,
                                            std::size_t numFrames) = 0;
    virtual void SetSourceInterleavedInput (int sourceId, const float* audio, std::size_t numChannels,
                                            std::size_t numFrames) = 0;
    virtual void SetSourcePlanarInput (int sourceId, const std::int16_t* const* channels, std::size_t numChannels,
                                       std::size_t numFrames) = 0;
    virtual void SetSourcePlanarInput (int sourceId, const float* const* channels, std::size_t numChannels,
                                       std::size_t numFrames) = 0;

    /** Per-source parameters. Distance rolloff models: 0 logarithmic, 1 linear, 2 none (the distance
        attenuation given here is used as it stands). The room-effects gain is the share of the source sent into
        the room, within [0, 1]; the source and near-field gains and the distance attenuation are taken within
        +-1000. */
    virtual void SetSourceDistanceAttenuation (int sourceId, float attenuation) = 0;
    virtual void SetSourceDistanceRolloff (int sourceId, int model, float minDistance, float maxDistance) = 0;
    virtual void SetSourcePosition (int sourceId, float x, float y, float z) = 0;
    virtual void SetSourceRoomEffectsGain (int sourceId, float gain) = 0;
    virtual void SetSourceRotation (int sourceId, float x, float y, float z, float w) = 0;
    virtual void SetSourceGain (int sourceId, float gain) = 0;
    virtual void SetSourceDirectivity (int sourceId, float alpha, float sharpness) = 0;
    virtual void SetListenerDirectivity (int sourceId, float alpha, float sharpness) = 0;
    virtual void SetSourceNearFieldGain (int sourceId, float gain) = 0;
    virtual void SetSourceOcclusion (int sourceId, float intensity) = 0;
    virtual void SetSourceSpread (int sourceId, float spreadDegrees) = 0;

    /** Room effects (early reflections and reverb); the records are copied before the call returns, and one
        holding a value that is not finite is refused whole. Their gains are shares of what reaches the room,
        taken within [0, 1]: each source sends roomEffectsGain x the record's gain into the reflections (also
        attenuated by distance) and into the reverb. The shares bound what goes in, not what comes back. The
        reverb's own level is set by its tables: at gain 1, for steady noise, 28 to 37 dB above its feed for
        reverb times of 0.1 to 1 s, rising to 57 dB for the longest (a table in the README). The reverb gain g
        scales the reverb's output as well as the sends, so the reverb returns that level plus 20 log10 g dB
        against its feed, and plus 40 log10 g dB against the source. */
    virtual void EnableRoomEffects (bool enabled) = 0;
    virtual void SetReflectionProperties (const ReflectionProperties& properties) = 0;
    virtual void SetReverbProperties (const ReverbProperties& properties) = 0;

    /** The user's personal profile: starts loading it in the background through the profile library
        (getKavrelDataAsync) and returns at once; the status callback reports as that function says. The loaded
        profile waits for EnablePersonalHrtf unless the personal HRTF was on already. Null texts are refused. */
    virtual void LoadKavrelData (const char* sessionKey, const char* language, bool force,
                                 SyncStatusCallback statusCallback, void* statusUser, bool* cancel) = 0;
    /** Switches every order's binaural decoder to the personal HRTF (any variant but 4, 7 and 10, which name
        sets that are never filled) or back to the built-in filters, all orders or none; true when the personal
        sets run. Also switches the output chain and the shared status flag. Never waits for a profile load, so
        the audio thread may call it: while a load is installing its equalisers (a moment as it begins) or its
        filter sets (a moment at its end) the switch is refused, with a warning, false and nothing switched; call
        it again.
        Called off the audio thread it may wait for the block being rendered to end. */
    virtual bool EnablePersonalHrtf (bool enable, int variant) = 0;
    /** Opens the service's web app for the session in the default browser; false for null texts. */
    virtual bool LaunchWebApp (const char* sessionKey, const char* language) = 0;
    /** The sessions stored on this machine, as the profile library lists them. */
    virtual int GetLocalSessionIDCount() = 0;
    virtual SessionResult GetLocalSessionID (int index) = 0;

protected:
    SpatialAudioApi();

    std::unique_ptr<LimiterStage> limiterStage;
    std::unique_ptr<HpeqStage> hpeqStage;
    std::unique_ptr<PresetEqStage> presetEqStage;
};
} // namespace spatial

extern "C"
{
/** Makes a renderer for stereo output of `framesPerBuffer` frames (32 to 16,384) at `sampleRateHz` (8,000 to
    384,000). Values outside these ranges give an incomplete renderer that refuses every operation safely.
    Null only when memory ran out. The caller deletes the renderer through its virtual destructor. */
KAVREL_SPATIAL_API spatial::SpatialAudioApi* CreateSpatialAudioApi (std::size_t numChannels,
                                                                   std::size_t framesPerBuffer, int sampleRateHz);
}

/** The factory's type, for hosts that look it up with dlsym. */
using CreateSpatialAudioApiFunction = spatial::SpatialAudioApi* (*) (std::size_t, std::size_t, int);
