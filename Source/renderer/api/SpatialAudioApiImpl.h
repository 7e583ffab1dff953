#pragma once

#include "renderer/api/ProfileLoaderLink.h"
#include "renderer/api/RenderPassFence.h"
#include "renderer/api/SpatialAudioApi.h"
#include "renderer/buffers/AudioBuffer.h"
#include "renderer/convolution/FftEngine.h"
#include "renderer/personal/PersonalHrtfLoad.h"
#include "renderer/settings/RendererConstants.h"
#include "renderer/settings/RendererSettings.h"
#include "renderer/tasks/TaskQueue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace spatial
{
class AmbisonicBinauralDecoderNode;
class GraphManager;
class ShBinauralDecoder;
struct SourceChain;

/** The renderer behind SpatialAudioApi: the graph, the settings it renders with, the task queue that carries
    every change to the audio thread, and the switchable equalisers of the output chain.

    Construction either completes (graph, limiter and both EQ stages present) or stops at a refused format and
    leaves an incomplete renderer, which answers every operation with its refusal and touches nothing.

    Threads: see SpatialAudioApi. EnableHpeq and EnablePresetEq may run on any thread while the audio thread
    renders; the audio thread never waits for them (it skips that EQ for one block while a switch holds it).

    The personal profile: LoadKavrelData starts a load in the profile library, whose callbacks (ProfileCallbacks.h)
    reach this renderer through its ProfileLoaderLink and call SetKavrelHRTF, EnableHpeq and EnablePresetEq on
    the load's worker thread. Loads may overlap, one worker each, so their callbacks may interleave in any order.
    Every load is numbered when it begins; a direct call of one of those three counts as a load of its own, begun
    when called. The personal HRTF, the headphone EQ and the preset EQ each keep the number of the load that last
    decided them (installed its filters, or switched the EQ off), and refuse a load begun before that one. So each
    ends with the decision of the latest-begun load that made one, whatever the order: two loads that both hand
    over all three end with the newer one's HRTF and EQs together, and what a newer load does not hand over, an
    older one may still install. An older load's HRTF refused so is no failure of that load: a usable file
    answers true, since the newer profile it gave way to is in place.

    Locks: a callback holds its link's call lock while it runs on the renderer, so callbacks on one renderer run
    one at a time. A personal HRTF file is read and checked without any lock, and its filter sets are built
    without the loader lock (inside a callback, under the call lock); the loader lock serialises installing
    personal sets, the whole of each EQ switch (building its engine, kernel and stage, then swapping the stage in)
    and EnablePersonalHrtf, which never waits for it. An EQ's mutex is held only while its switch swaps the built
    stage in and while the audio thread runs or clears that stage; the audio thread never waits for it, nor ever
    takes the loader lock. A filter set is switched by an atomic store in each decoder node, and is freed or
    cleared only after the audio thread has finished the graph pass that may still decode with it
    (RenderPassFence). */
class SpatialAudioApiImpl final : public SpatialAudioApi
{
public:
    static constexpr std::size_t kTaskQueueCapacity = 25600;
    static constexpr std::size_t kMaxFramesPerBuffer = 16384;
    static constexpr std::size_t kMinFramesPerBuffer = 32;
    static constexpr int kMinSampleRate = kMinRendererSampleRate;
    static constexpr int kMaxSampleRate = kMaxRendererSampleRate;

    SpatialAudioApiImpl (std::size_t numChannels, std::size_t framesPerBuffer, int sampleRate);
    ~SpatialAudioApiImpl() override;

    SpatialAudioApiImpl (const SpatialAudioApiImpl&) = delete;
    SpatialAudioApiImpl& operator= (const SpatialAudioApiImpl&) = delete;

    bool RenderInterleavedOutput (std::size_t numChannels, std::size_t numFrames, std::int16_t* buffer) override;
    bool RenderInterleavedOutput (std::size_t numChannels, std::size_t numFrames, float* buffer) override;
    bool RenderPlanarOutput (std::size_t numChannels, std::size_t numFrames, std::int16_t* const* channels) override;
    bool RenderPlanarOutput (std::size_t numChannels, std::size_t numFrames, float* const* channels) override;

    void SetListenerPosition (float x, float y, float z) override;
    void SetListenerRotation (float x, float y, float z, float w) override;
    void SetMasterGain (float gain) override;
    void SetLoudspeakerMode (bool enabled) override;

    int AddAmbisonicSource (std::size_t numChannels) override;
    int AddStereoSource (std::size_t numChannels) override;
    int AddSoundObjectSource (int renderingMode) override;
    void RemoveSource (int sourceId) override;

    void SetSourceInterleavedInput (int sourceId, const std::int16_t* audio, std::size_t numChannels,
                                    std::size_t numFrames) override;
    void SetSourceInterleavedInput (int sourceId, const float* audio, std::size_t numChannels,
                                    std::size_t numFrames) override;
    void SetSourcePlanarInput (int sourceId, const std::int16_t* const* channels, std::size_t numChannels,
                               std::size_t numFrames) override;
    void SetSourcePlanarInput (int sourceId, const float* const* channels, std::size_t numChannels,
                               std::size_t numFrames) override;

    void SetSourceDistanceAttenuation (int sourceId, float attenuation) override;
    void SetSourceDistanceRolloff (int sourceId, int model, float minDistance, float maxDistance) override;
    void SetSourcePosition (int sourceId, float x, float y, float z) override;
    void SetSourceRoomEffectsGain (int sourceId, float gain) override;
    void SetSourceRotation (int sourceId, float x, float y, float z, float w) override;
    void SetSourceGain (int sourceId, float gain) override;
    void SetSourceDirectivity (int sourceId, float alpha, float sharpness) override;
    void SetListenerDirectivity (int sourceId, float alpha, float sharpness) override;
    void SetSourceNearFieldGain (int sourceId, float gain) override;
    void SetSourceOcclusion (int sourceId, float intensity) override;
    void SetSourceSpread (int sourceId, float spreadDegrees) override;

    void EnableRoomEffects (bool enabled) override;
    void SetReflectionProperties (const ReflectionProperties& properties) override;
    void SetReverbProperties (const ReverbProperties& properties) override;

    void LoadKavrelData (const char* sessionKey, const char* language, bool force,
                         SyncStatusCallback statusCallback, void* statusUser, bool* cancel) override;
    bool EnablePersonalHrtf (bool enable, int variant) override;
    bool LaunchWebApp (const char* sessionKey, const char* language) override;
    int GetLocalSessionIDCount() override;
    SessionResult GetLocalSessionID (int index) override;

    /** Installs the headphone EQ of a headset id (1 to 152) and switches it on; 0 switches it off, other ids
        are refused and switch it off too. True when the EQ runs. A load of its own, begun now. Any thread. */
    bool EnableHpeq (std::size_t headsetId);
    /** The same, as the switch of load `load`: false, with nothing changed, when a load begun after it has
        switched the headphone EQ already. */
    bool EnableHpeq (std::size_t headsetId, std::uint64_t load);
    /** The same for the preset EQ (ids 1 to 3). */
    bool EnablePresetEq (std::size_t presetEqId);
    bool EnablePresetEq (std::size_t presetEqId, std::uint64_t load);

    /** Loads the personal HRTF file at `path` (ReadPersonalHrtf), then installs it as the overload below, as a
        load of its own begun when called. */
    bool SetKavrelHRTF (const char* path);
    /** Builds the personal filter sets of orders 1 to 3 from load `load`'s file and installs them, all or none.
        While the personal HRTF is on it goes off for the installing and comes back on with the new sets. False,
        with nothing changed, for a load that read no file, a file unusable at this renderer's rate, a direction
        missing for any order, and an allocation failure. True, with nothing changed, for a load whose file gave
        usable sets but that began before the one whose sets are installed: the newer load's sets stay. Builds
        without the loader lock (a callback calls this under its link's call lock); only the installing takes
        it. Any thread but the audio thread. */
    bool SetKavrelHRTF (const PersonalHrtfLoad& hrtf, std::uint64_t load);

    /** The personal filter set of one order (1 to 3) from a loaded file, at the renderer's own sample rate, with an
        FFT engine of its own; null when the file cannot give one. Touches no renderer state. */
    std::unique_ptr<ShBinauralDecoder> BuildPersonalHrirFilters (const PersonalHrtfFile& file, int order) const;

    /** Begins a profile load, numbered after every load begun before it, and gives the user value of its
        callbacks (ProfileCallbacks.h) as LoadKavrelData hands it to the profile library. The value names this
        renderer and this load while both live, never longer. Any thread. */
    ProfileLoaderLink::Load BeginProfileLoad() { return loaderLink->MakeLoad (TakeLoadNumber()); }

    /** True while the output chain (EQs, gain, limiter) runs with the personal filter sets. */
    bool IsPersonalHrtfEnabled() const noexcept { return personalHrtfEnabled.load(); }

    /** Audio thread. Runs the queued tasks, updates every source's gains and processes one graph pass. */
    void RenderNextBlock();
    /** Audio thread. The stereo mix of the last pass, or null when nothing was mixed. */
    const AudioBuffer* GetStereoOutput() const;

    /** Turns the output chain (EQs, gain, limiter) on or off; the personal-HRTF switch sets it once the
        decoders run on the personal filter sets. Any thread. */
    void SetPersonalHrtfEnabled (bool enabled) noexcept { personalHrtfEnabled.store (enabled); }

    /** The processing graph of a complete renderer, for inspection. */
    const GraphManager& GetGraphManager() const noexcept { return *graphManager; }

    /** True when construction completed. */
    bool IsComplete() const noexcept { return graphManager != nullptr; }
    /** 44,100 when the sample rate is a multiple of it, else 48,000. Personal filter sets are built at the
        renderer's own rate instead: at 88.2 or 96 kHz responses made for this rate would play an octave high. */
    int GetTargetSampleRate() const noexcept { return targetSampleRate; }
    /** Block length of the EQ kernels: the frames per buffer once construction completed, else 256. */
    std::size_t GetEqBlockSize() const noexcept { return eqBlockSize; }
    bool HasLimiterStage() const noexcept { return limiterStage != nullptr; }
    bool IsHpeqEnabled() const noexcept { return hpeqEnabled.load(); }
    bool IsPresetEqEnabled() const noexcept { return presetEqEnabled.load(); }
    bool HasEqStages() const noexcept { return eqStagesBuilt; }

private:
    /** What tells the two equalisers apart when they are switched. */
    struct EqSwitch
    {
        std::size_t firstInvalidId;
        std::unique_ptr<AudioBuffer> (*makeKernel) (int id, std::size_t blockSize, FftEngine* fftEngine);
        const char* outOfRangeMessage;
        const char* noKernelMessage;
        std::string successMessage;
        const char* successTag;
    };

    // Headset ids 1 to 152 and preset ids 1 to 3 name an equaliser; 0 switches it off.
    static constexpr std::size_t kHeadsetIdCount = 153;
    static constexpr std::size_t kPresetEqIdCount = 4;

    std::unique_ptr<GraphManager> graphManager;
    RendererSettings settings;
    TaskQueue taskQueue;
    std::atomic<std::int32_t> nextSourceId { 0 };
    // Sources added and not yet removed, queued adds included; an add beyond the graph's limit is refused.
    std::atomic<std::size_t> claimedSources { 0 };
    std::atomic<bool> personalHrtfEnabled { false };
    int targetSampleRate = 44100;
    std::unique_ptr<FftEngine> hpeqFft;
    std::mutex hpeqMutex;
    std::atomic<bool> hpeqEnabled { false };
    std::unique_ptr<FftEngine> presetEqFft;
    std::mutex presetEqMutex;
    std::atomic<bool> presetEqEnabled { false };
    std::size_t eqBlockSize = 256;
    // Set once at construction; the stages themselves are swapped by EQ switches under their mutex.
    bool eqStagesBuilt = false;

    // Serialises installing personal sets, the personal-HRTF switch and the EQ switches, and guards the load
    // numbers below; never taken on the audio thread.
    std::mutex loaderMutex;
    // Loads and direct profile calls, numbered from 1 as they begin.
    std::atomic<std::uint64_t> loadsBegun { 0 };
    // The number of the load that installed the personal sets, and of the loads that last switched each EQ
    // (0: none).
    std::uint64_t installedPersonalLoad = 0;
    std::uint64_t installedHpeqLoad = 0;
    std::uint64_t installedPresetEqLoad = 0;
    RenderPassFence renderPasses;
    // Made last and released first: no callback may reach a renderer that is being taken apart.
    std::unique_ptr<ProfileLoaderLink> loaderLink;

    // The output chain of 16-bit hosts runs on this float block and converts once at the end.
    AudioBuffer chainBlock;
    // Set when a block went by without the chain (not delivered, or rendered with the chain off): its filter and
    // limiter tails are stale.
    bool outputChainStale = false;
    // The decoders' adoption counts as the audio thread last saw them.
    std::uint64_t seenAdoptions = 0;
    const std::vector<std::size_t> monoToStereoMap { 0, 0 };

    bool CheckFormat (std::size_t numChannels, std::size_t framesPerBuffer, int sampleRate) const;
    void BuildOutputStages (std::size_t framesPerBuffer, int sampleRate);

    bool AcceptsOutput (const void* buffer, std::size_t numChannels, std::size_t numFrames) const;
    template <typename Sample>
    bool RenderOutput (std::size_t numChannels, std::size_t numFrames, Sample* const* channels, Sample* interleaved);
    void RunOutputChainOnFloat (float* const* channels, float* interleaved, std::size_t numFrames);
    void ResetOutputChain();
    /** Audio thread. True when a decoder adopted another filter set since the last call. */
    bool FilterSetsSwitched() noexcept;
    /** With the loader lock held: every order to the chosen set, or every order to its built-in set when one
        lacks it; then waits until no pass decodes with a set left behind. True when the chosen sets run. */
    bool SwitchFilterSets (bool enable, int variant);
    using PersonalSets = std::vector<std::pair<AmbisonicBinauralDecoderNode*, std::unique_ptr<ShBinauralDecoder>>>;
    /** Every order's personal set from the file, or none. No lock. */
    PersonalSets BuildPersonalSets (const PersonalHrtfFile& file) const;
    /** With the loader lock held: the sets replace the personal sets, off the audio thread's way. */
    void InstallPersonalSets (PersonalSets sets);

    std::uint64_t TakeLoadNumber() noexcept { return ++loadsBegun; }

    /** With the loader lock held: load `load`'s switch of one EQ, unless a later load has switched it. */
    template <typename Stage>
    bool SwitchEq (std::size_t id, std::uint64_t load, std::uint64_t& installedLoad, const EqSwitch& eq,
                   std::unique_ptr<Stage>& stage, std::unique_ptr<FftEngine>& fft, std::mutex& mutex,
                   std::atomic<bool>& enabled);

    template <typename Sample>
    void SetSourceInput (int sourceId, const Sample* interleaved, const Sample* const* planar,
                         std::size_t numChannels, std::size_t numFrames);

    int TakeSourceId();
    /** Claims one of the graph's source slots, takes an id and posts the chain that makeChain (id) makes; -1,
        with nothing claimed, at the source limit, without ids or with the queue full. */
    template <typename MakeChain>
    int AddSource (MakeChain makeChain);
    // False, after a warning, when the queue is full: the source will not exist.
    bool PostLink (std::unique_ptr<SourceChain> chain);
    // False for an incomplete renderer, and with a warning for unusable values (non-finite, zero rotation).
    bool AcceptsChange (bool valuesUsable = true);
    template <typename Change>
    void PostSourceChange (int sourceId, Change change);
    // False, after the queue's warning, when the queue is full and the task is dropped.
    template <typename Task>
    bool Post (Task task);
};
} // namespace spatial
