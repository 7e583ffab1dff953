#include "renderer/api/SpatialAudioApiImpl.h"

#include "library/status/SharedAudioStatus.h"
#include "renderer/ambisonics/ShBinauralDecoder.h"
#include "renderer/ambisonics/ShMaths.h"
#include "renderer/api/ProfileCallbacks.h"
#include "renderer/api/RenderModes.h"
#include "renderer/buffers/NullLogSink.h"
#include "renderer/buffers/SampleKernels.h"
#include "renderer/buffers/ScopedFlushToZero.h"
#include "renderer/buffers/SampleConversion.h"
#include "renderer/effects/SourceGains.h"
#include "renderer/manager/GraphManager.h"
#include "renderer/output/EqStage.h"
#include "renderer/output/LimiterStage.h"
#include "renderer/personal/PersonalFilterBuilder.h"
#include "renderer/settings/RendererConstants.h"
#include "renderer/output/HpeqKernel.h"
#include "renderer/output/PresetEqKernel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <utility>

namespace spatial
{
namespace
{
bool AllFinite (std::initializer_list<float> values)
{
    return std::all_of (values.begin(), values.end(), [] (float v) { return std::isfinite (v); });
}

/** The rotation that (x, y, z, w) names, made unit length here, once, so that every part of the renderer turns
    by the same angle; nothing for non-finite values or a zero quaternion. The norm is taken in double: squares
    of large or tiny float components would overflow or vanish. */
std::optional<Orientation> UnitRotation (float x, float y, float z, float w)
{
    if (! AllFinite ({ x, y, z, w }))
        return std::nullopt;
    const double norm = std::sqrt (static_cast<double> (x) * x + static_cast<double> (y) * y
                                   + static_cast<double> (z) * z + static_cast<double> (w) * w);
    if (! (norm > 0.0))
        return std::nullopt;
    const auto unit = [norm] (float v) { return static_cast<float> (v / norm); };
    return Orientation (unit (w), unit (x), unit (y), unit (z));
}

/** A gain as the renderer takes it: beyond ±1000 (60 dB) a block of two loud sources would overflow the mix. */
float ClampedGain (float gain)
{
    constexpr float kMaxGain = 1000.0f;
    const float clamped = std::clamp (gain, -kMaxGain, kMaxGain);
    if (clamped != gain)
        GetNullLogSink() << "Gain " << gain << " clamped to " << clamped;
    return clamped;
}

/** A value of the room as the renderer takes it, clamped to [lowest, 1] with a warning that names it. */
float RoomValue (float value, float lowest, const char* name)
{
    const float clamped = std::clamp (value, lowest, 1.0f);
    if (clamped != value)
        GetNullLogSink() << name << ' ' << value << " clamped to " << clamped;
    return clamped;
}

/** A share of what reaches the room: the reflection and reverb gains and each source's room-effects gain, which
    send part of a source into the room, from none to all of it. A negative share has no meaning there: the
    reverb's tail, built from magnitudes, loses the sign (and mutes at a negative reverb gain) while its onset
    keeps it. The shares bound what goes into the room, not what comes back: the reverb's own tables set how
    much louder than its feed it returns. */
float RoomShare (float value, const char* name)
{
    return RoomValue (value, 0.0f, name);
}

/** A wall returns at most the whole wave that meets it; a negative coefficient returns it inverted. */
float WallCoefficient (float value)
{
    return RoomValue (value, -1.0f, "Wall coefficient");
}

template <std::size_t N>
bool AllFinite (const float (&values)[N])
{
    return std::all_of (std::begin (values), std::end (values), [] (float v) { return std::isfinite (v); });
}

std::optional<Orientation> RoomRotation (const ReflectionProperties& p)
{
    return UnitRotation (p.roomRotation[0], p.roomRotation[1], p.roomRotation[2], p.roomRotation[3]);
}

bool IsUsable (const ReflectionProperties& p)
{
    return AllFinite (p.roomPosition) && RoomRotation (p).has_value() && AllFinite (p.roomDimensions)
        && AllFinite ({ p.cutoffFrequency, p.gain }) && AllFinite (p.wallCoefficients);
}

bool IsUsable (const ReverbProperties& p)
{
    return AllFinite (p.rt60) && std::isfinite (p.gain);
}

/** The first sample above zero in the host's block (NaN never counts). */
template <typename Sample>
bool HasPositiveSample (const Sample* interleaved, const Sample* const* planar, std::size_t numChannels,
                        std::size_t numFrames)
{
    const auto positive = [] (Sample s) { return s > Sample (0); };
    if (interleaved != nullptr)
        return std::any_of (interleaved, interleaved + numChannels * numFrames, positive);
    for (std::size_t c = 0; c < numChannels; ++c)
        if (std::any_of (planar[c], planar[c] + numFrames, positive))
            return true;
    return false;
}

void ZeroNonFiniteSamples (AudioBuffer& buffer)
{
    for (auto& channel : buffer)
        ZeroNonFinite (buffer.GetFrameCount(), channel.begin());
}

void LogKr (const char* message)
{
    logText (message, "KR");
}
} // namespace

//==============================================================================================================
SpatialAudioApiImpl::SpatialAudioApiImpl (std::size_t numChannels, std::size_t framesPerBuffer, int sampleRate)
    : settings (numChannels, framesPerBuffer, sampleRate), taskQueue (kTaskQueueCapacity)
{
    LogKr ("Calling AudioAPIImpl Constructor");
    loaderLink = std::make_unique<ProfileLoaderLink> (*this);

    if (sampleRate % 44100 != 0)
        targetSampleRate = 48000;

    if (! CheckFormat (numChannels, framesPerBuffer, sampleRate))
        return;

    graphManager = std::make_unique<GraphManager> (settings);
    if (! graphManager->IsComplete())
    {
        GetNullLogSink() << "The built-in binaural filters could not be loaded";
        graphManager.reset();
        return;
    }
    BuildOutputStages (framesPerBuffer, sampleRate);

    // A flag left on by a renderer that has gone would keep the profile library from handing this one the
    // personal HRTF: the library hands it over only while the flag reads off.
    tessary::library::setTessaryEnable (false);
}

SpatialAudioApiImpl::~SpatialAudioApiImpl()
{
    LogKr ("Shutdown Audio");
    // Waits for a profile callback running on this renderer; later ones no longer reach it.
    loaderLink.reset();
    if (personalHrtfEnabled.load())
        tessary::library::setTessaryEnable (false);

    // A source added or removed just before destruction still reaches the graph before the graph goes.
    if (IsComplete())
        taskQueue.RunAll();

    taskQueue.DiscardAll();
    graphManager.reset();
}

bool SpatialAudioApiImpl::CheckFormat (std::size_t numChannels, std::size_t framesPerBuffer, int sampleRate) const
{
    if (numChannels != 2)
    {
        GetNullLogSink() << "Only stereo output is supported";
        return false;
    }
    if (framesPerBuffer > kMaxFramesPerBuffer)
    {
        GetNullLogSink() << "Only frame lengths up to " << kMaxFramesPerBuffer << " are supported.";
        return false;
    }
    if (framesPerBuffer < kMinFramesPerBuffer)
    {
        GetNullLogSink() << "The minimum number of frames per buffer is " << kMinFramesPerBuffer << " samples";
        return false;
    }
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate)
    {
        GetNullLogSink() << "Only sample rates from " << kMinSampleRate << " to " << kMaxSampleRate
                         << " Hz are supported.";
        return false;
    }
    return true;
}

void SpatialAudioApiImpl::BuildOutputStages (std::size_t framesPerBuffer, int sampleRate)
{
    limiterStage = std::make_unique<LimiterStage> (sampleRate, framesPerBuffer);
    if (! limiterStage->InitLimiter())
    {
        GetNullLogSink() << "Failed to initialize TDR Limiter";
        return;
    }

    hpeqStage = std::make_unique<HpeqStage> (framesPerBuffer);
    hpeqFft = std::make_unique<FftEngine> (framesPerBuffer);
    presetEqStage = std::make_unique<PresetEqStage> (framesPerBuffer);
    presetEqFft = std::make_unique<FftEngine> (framesPerBuffer);
    eqBlockSize = framesPerBuffer;
    eqStagesBuilt = true;
    chainBlock = AudioBuffer (2, framesPerBuffer);
}

//==============================================================================================================
bool SpatialAudioApiImpl::AcceptsOutput (const void* buffer, std::size_t numChannels, std::size_t numFrames) const
{
    if (! IsComplete())
        return false;
    if (buffer == nullptr)
    {
        GetNullLogSink() << "Ignoring nullptr buffer";
        return false;
    }
    if (numChannels != 2)
    {
        GetNullLogSink() << "Output buffer must be stereo";
        return false;
    }
    // The counts are compared one by one: a product of host counts can wrap round to the expected size.
    if (numFrames != settings.GetFramesPerBuffer())
    {
        GetNullLogSink() << "Output buffer size must be " << settings.GetNumChannels() * settings.GetFramesPerBuffer()
                         << " samples";
        return false;
    }
    return true;
}

bool SpatialAudioApiImpl::RenderInterleavedOutput (std::size_t numChannels, std::size_t numFrames,
                                                   std::int16_t* buffer)
{
    return AcceptsOutput (buffer, numChannels, numFrames)
        && RenderOutput<std::int16_t> (numChannels, numFrames, nullptr, buffer);
}

bool SpatialAudioApiImpl::RenderInterleavedOutput (std::size_t numChannels, std::size_t numFrames, float* buffer)
{
    return AcceptsOutput (buffer, numChannels, numFrames)
        && RenderOutput<float> (numChannels, numFrames, nullptr, buffer);
}

bool SpatialAudioApiImpl::RenderPlanarOutput (std::size_t numChannels, std::size_t numFrames,
                                              std::int16_t* const* channels)
{
    return AcceptsOutput (channels, numChannels, numFrames)
        && RenderOutput<std::int16_t> (numChannels, numFrames, channels, nullptr);
}

bool SpatialAudioApiImpl::RenderPlanarOutput (std::size_t numChannels, std::size_t numFrames,
                                              float* const* channels)
{
    return AcceptsOutput (channels, numChannels, numFrames)
        && RenderOutput<float> (numChannels, numFrames, channels, nullptr);
}

template <typename Sample>
bool SpatialAudioApiImpl::RenderOutput (std::size_t numChannels, std::size_t numFrames, Sample* const* channels,
                                        Sample* interleaved)
{
    if (channels != nullptr && (channels[0] == nullptr || channels[1] == nullptr))
    {
        GetNullLogSink() << "Ignoring nullptr buffer";
        return false;
    }

    const ScopedFlushToZero noDenormals;
    RenderNextBlock();
    const auto* mix = GetStereoOutput();
    const bool chainOn = personalHrtfEnabled.load();

    // A block that passes the chain by leaves its EQ and limiter tails behind: stale once the chain runs again.
    // So are they once the decoders switched filter sets, even between two blocks: they belong to another set.
    const bool setsSwitched = FilterSetsSwitched();
    if (mix == nullptr || ! chainOn || setsSwitched)
        outputChainStale = true;
    if (mix == nullptr)
        return false;

    if (chainOn && outputChainStale)
        ResetOutputChain();

    if constexpr (std::is_same_v<Sample, float>)
    {
        if (interleaved != nullptr)
            mix->ExportInterleaved (interleaved, numFrames, numChannels);
        else
            mix->ExportPlanar (channels, numFrames, numChannels);
        if (chainOn)
            RunOutputChainOnFloat (channels, interleaved, numFrames);
        // The chain's limiter takes in only finite samples; without the chain nothing else stands between an
        // overflowing mix and the host.
        if (interleaved != nullptr)
            ZeroNonFinite (numChannels * numFrames, interleaved);
        else
            for (std::size_t c = 0; c < numChannels; ++c)
                ZeroNonFinite (numFrames, channels[c]);
        return true;
    }
    else
    {
        if (chainOn)
        {
            // Overs and EQ boosts must reach the limiter in float; the host's 16 bits are made once, at the end.
            chainBlock = *mix;
            float* block[2] = { chainBlock[0].begin(), chainBlock[1].begin() };
            RunOutputChainOnFloat (block, nullptr, numFrames);
            mix = &chainBlock;
        }
        if (interleaved != nullptr)
            mix->ExportInterleaved (interleaved, numFrames, numChannels);
        else
            mix->ExportPlanar (channels, numFrames, numChannels);
        return true;
    }
}

void SpatialAudioApiImpl::RunOutputChainOnFloat (float* const* channels, float* interleaved, std::size_t numFrames)
{
    const auto process = [&] (auto& stage) {
        if (interleaved != nullptr)
            stage.Process (interleaved, interleaved, numFrames);
        else
            stage.Process (channels, channels, numFrames);
    };

    // A switch in progress holds the EQ's mutex while it swaps the stage in; that EQ then sits this block
    // out rather than make the audio thread wait.
    const auto runEq = [&] (const auto& stage, std::mutex& mutex, const std::atomic<bool>& enabled) {
        if (! enabled.load())
            return;
        std::unique_lock lock (mutex, std::try_to_lock);
        if (lock.owns_lock() && stage != nullptr)
            process (*stage);
    };

    runEq (hpeqStage, hpeqMutex, hpeqEnabled);
    runEq (presetEqStage, presetEqMutex, presetEqEnabled);
    if (limiterStage != nullptr)
        process (*limiterStage);
}

bool SpatialAudioApiImpl::FilterSetsSwitched() noexcept
{
    std::uint64_t adoptions = 0;
    for (const auto& entry : graphManager->GetDecoderNodes())
        adoptions += entry.second->GetAdoptionCount();
    const bool switched = adoptions != seenAdoptions;
    seenAdoptions = adoptions;
    return switched;
}

void SpatialAudioApiImpl::ResetOutputChain()
{
    // A stage held by a switch is being replaced by one that starts clear.
    const auto resetEq = [] (const auto& stage, std::mutex& mutex) {
        std::unique_lock lock (mutex, std::try_to_lock);
        if (lock.owns_lock() && stage != nullptr)
            stage->ClearState();
    };
    resetEq (hpeqStage, hpeqMutex);
    resetEq (presetEqStage, presetEqMutex);
    if (limiterStage != nullptr)
        limiterStage->Reset();
    outputChainStale = false;
}

//==============================================================================================================
template <typename Stage>
bool SpatialAudioApiImpl::SwitchEq (std::size_t id, std::uint64_t load, std::uint64_t& installedLoad,
                                    const EqSwitch& eq, std::unique_ptr<Stage>& stage,
                                    std::unique_ptr<FftEngine>& fft, std::mutex& mutex, std::atomic<bool>& enabled)
{
    if (load < installedLoad)
    {
        GetNullLogSink() << "An equaliser switched by a load begun later stays; this switch is dropped";
        return false;
    }
    // Switching off is a decision of this load too: an older load's id must not switch the EQ back on.
    if (id >= eq.firstInvalidId)
    {
        LogKr (eq.outOfRangeMessage);
        enabled.store (false);
        installedLoad = load;
        return false;
    }
    if (id == 0)
    {
        enabled.store (false);
        installedLoad = load;
        return false;
    }
    if (! IsComplete() || ! HasEqStages())
        return false;

    // Everything is built here, on the switching thread, with an engine of the new filter's own; the audio
    // thread only ever meets a finished stage.
    auto engine = std::make_unique<FftEngine> (eqBlockSize);
    auto kernel = eq.makeKernel (static_cast<int> (id), eqBlockSize, engine.get());
    auto replacement = std::make_unique<Stage> (eqBlockSize);
    if (kernel == nullptr || ! replacement->SetFilter (eqBlockSize, std::move (kernel), engine.get()))
    {
        LogKr (eq.noKernelMessage);
        return false;
    }

    {
        const std::lock_guard lock (mutex);
        stage.swap (replacement);
        fft.swap (engine);
    }
    enabled.store (true);
    installedLoad = load;

    const auto message = eq.successMessage + std::to_string (id);
    logText (message.c_str(), eq.successTag);
    return true;
}

bool SpatialAudioApiImpl::EnableHpeq (std::size_t headsetId)
{
    return EnableHpeq (headsetId, TakeLoadNumber());
}

bool SpatialAudioApiImpl::EnableHpeq (std::size_t headsetId, std::uint64_t load)
{
    static const EqSwitch hpeq { kHeadsetIdCount, MakeHpeqKernel,
                                 "EnableHpeq() - headsetId exceeds TESSARY_HEADSET_MAX_HEADSETS",
                                 "EnableHpeq() - generated invalid hpeqKernel! (nullptr)",
                                 "Spatial::EnableHPEQ - Successfully Loaded HPEQ ID ", "HPEQ" };
    const std::lock_guard loader (loaderMutex);
    return SwitchEq (headsetId, load, installedHpeqLoad, hpeq, hpeqStage, hpeqFft, hpeqMutex, hpeqEnabled);
}

bool SpatialAudioApiImpl::EnablePresetEq (std::size_t presetEqId)
{
    return EnablePresetEq (presetEqId, TakeLoadNumber());
}

bool SpatialAudioApiImpl::EnablePresetEq (std::size_t presetEqId, std::uint64_t load)
{
    static const EqSwitch presetEq { kPresetEqIdCount, MakePresetEqKernel,
                                     "EnablePresetEq() - presetEqId exceeds TESSARY_PRESET_EQ_MAX_PRESET_EQS",
                                     "EnablePresetEq() - generated invalid presetEqKernel! (nullptr)",
                                     "Spatial::EnablePresetEq - Successfully Loaded PresetEq ID ", "PresetEqId" };
    const std::lock_guard loader (loaderMutex);
    return SwitchEq (presetEqId, load, installedPresetEqLoad, presetEq, presetEqStage, presetEqFft, presetEqMutex,
                     presetEqEnabled);
}

void SpatialAudioApiImpl::RenderNextBlock()
{
    if (! IsComplete())
        return;

    // Also here, not only around the output calls: the surround front end renders through this alone.
    const ScopedFlushToZero noDenormals;
    taskQueue.RunAll();

    if (graphManager->GetRoomEffectsEnabled())
    {
        graphManager->UpdateReflections();
        graphManager->UpdateReverb();
    }

    const auto masterGain = settings.GetMasterGain();
    const auto reflectionsGain = settings.GetReflectionProperties().gain;
    const auto reverbGain = settings.GetReverbProperties().gain;
    const auto listener = settings.GetHeadPosition();
    settings.GetSourceParametersMap().ForEach ([&] (SourceParameters* parameters) {
        UpdateSourceGains (masterGain, reflectionsGain, reverbGain, listener, parameters);
    });

    renderPasses.BeginPass();
    graphManager->ProcessGraph();
    renderPasses.EndPass();
}

const AudioBuffer* SpatialAudioApiImpl::GetStereoOutput() const
{
    return IsComplete() ? graphManager->GetStereoOutput() : nullptr;
}

//==============================================================================================================
template <typename Task>
bool SpatialAudioApiImpl::Post (Task task)
{
    return taskQueue.Post (std::move (task));
}

bool SpatialAudioApiImpl::AcceptsChange (bool valuesUsable)
{
    if (! IsComplete())
        return false;
    if (! valuesUsable)
        GetNullLogSink() << "Ignoring a non-finite value or a zero rotation";
    return valuesUsable;
}

template <typename Change>
void SpatialAudioApiImpl::PostSourceChange (int sourceId, Change change)
{
    Post ([this, sourceId, change] {
        if (auto* parameters = settings.GetSourceParametersMap().Find (sourceId))
            change (*parameters);
    });
}

void SpatialAudioApiImpl::SetListenerPosition (float x, float y, float z)
{
    if (AcceptsChange (AllFinite ({ x, y, z })))
        Post ([this, x, y, z] { settings.SetHeadPosition (Position (x, y, z)); });
}

void SpatialAudioApiImpl::SetListenerRotation (float x, float y, float z, float w)
{
    const auto rotation = UnitRotation (x, y, z, w);
    if (AcceptsChange (rotation.has_value()))
        Post ([this, r = *rotation] { settings.SetHeadRotation (r); });
}

void SpatialAudioApiImpl::SetMasterGain (float gain)
{
    if (AcceptsChange (std::isfinite (gain)))
        Post ([this, g = ClampedGain (gain)] { settings.SetMasterGain (g); });
}

void SpatialAudioApiImpl::SetLoudspeakerMode (bool enabled)
{
    if (AcceptsChange())
        Post ([this, enabled] { settings.SetLoudspeakerMode (enabled); });
}

void SpatialAudioApiImpl::SetSourceDistanceAttenuation (int sourceId, float attenuation)
{
    if (AcceptsChange (std::isfinite (attenuation)))
        PostSourceChange (sourceId, [attenuation = ClampedGain (attenuation)] (SourceParameters& p) {
            if (p.distanceRolloffModel != static_cast<std::int32_t> (DistanceRolloffModel::None))
                GetNullLogSink() << "Implicit distance rolloff model is set. The value will be overwritten.";
            p.distanceAttenuation = attenuation;
        });
}

void SpatialAudioApiImpl::SetSourceDistanceRolloff (int sourceId, int model, float minDistance, float maxDistance)
{
    if (! AcceptsChange (AllFinite ({ minDistance, maxDistance })))
        return;
    if (minDistance > maxDistance && model != static_cast<int> (DistanceRolloffModel::None))
    {
        GetNullLogSink() << "max_distance must be larger than min_distance";
        return;
    }
    PostSourceChange (sourceId, [model, minDistance, maxDistance] (SourceParameters& p) {
        p.distanceRolloffModel = model;
        p.minDistance = minDistance;
        p.maxDistance = maxDistance;
    });
}

void SpatialAudioApiImpl::SetSourcePosition (int sourceId, float x, float y, float z)
{
    if (AcceptsChange (AllFinite ({ x, y, z })))
        PostSourceChange (sourceId, [x, y, z] (SourceParameters& p) { p.position = Position (x, y, z); });
}

void SpatialAudioApiImpl::SetSourceRoomEffectsGain (int sourceId, float gain)
{
    if (AcceptsChange (std::isfinite (gain)))
        PostSourceChange (sourceId, [gain = RoomShare (gain, "Room effects gain")] (SourceParameters& p) {
            p.roomEffectsGain = gain;
        });
}

void SpatialAudioApiImpl::SetSourceRotation (int sourceId, float x, float y, float z, float w)
{
    const auto rotation = UnitRotation (x, y, z, w);
    if (AcceptsChange (rotation.has_value()))
        PostSourceChange (sourceId, [r = *rotation] (SourceParameters& p) { p.rotation = r; });
}

void SpatialAudioApiImpl::SetSourceGain (int sourceId, float gain)
{
    if (AcceptsChange (std::isfinite (gain)))
        PostSourceChange (sourceId, [gain = ClampedGain (gain)] (SourceParameters& p) { p.gain = gain; });
}

void SpatialAudioApiImpl::SetSourceDirectivity (int sourceId, float alpha, float sharpness)
{
    if (AcceptsChange (AllFinite ({ alpha, sharpness })))
        PostSourceChange (sourceId, [alpha, sharpness] (SourceParameters& p) {
            p.directivityAlpha = alpha;
            p.directivitySharpness = sharpness;
        });
}

void SpatialAudioApiImpl::SetListenerDirectivity (int sourceId, float alpha, float sharpness)
{
    if (AcceptsChange (AllFinite ({ alpha, sharpness })))
        PostSourceChange (sourceId, [alpha, sharpness] (SourceParameters& p) {
            p.listenerDirectivityAlpha = alpha;
            p.listenerDirectivitySharpness = sharpness;
        });
}

void SpatialAudioApiImpl::SetSourceNearFieldGain (int sourceId, float gain)
{
    if (AcceptsChange (std::isfinite (gain)))
        PostSourceChange (sourceId, [gain = ClampedGain (gain)] (SourceParameters& p) { p.nearFieldGain = gain; });
}

void SpatialAudioApiImpl::SetSourceOcclusion (int sourceId, float intensity)
{
    if (AcceptsChange (std::isfinite (intensity)))
        PostSourceChange (sourceId, [intensity] (SourceParameters& p) { p.occlusionIntensity = intensity; });
}

void SpatialAudioApiImpl::SetSourceSpread (int sourceId, float spreadDegrees)
{
    if (AcceptsChange (std::isfinite (spreadDegrees)))
        PostSourceChange (sourceId, [spreadDegrees] (SourceParameters& p) { p.spreadDegrees = spreadDegrees; });
}

void SpatialAudioApiImpl::EnableRoomEffects (bool enabled)
{
    if (AcceptsChange())
        Post ([this, enabled] { graphManager->EnableRoomEffects (enabled); });
}

void SpatialAudioApiImpl::SetReflectionProperties (const ReflectionProperties& properties)
{
    if (! AcceptsChange (IsUsable (properties)))
        return;
    auto taken = properties;
    const auto rotation = *RoomRotation (properties);
    taken.roomRotation[0] = rotation.x();
    taken.roomRotation[1] = rotation.y();
    taken.roomRotation[2] = rotation.z();
    taken.roomRotation[3] = rotation.w();
    for (float& coefficient : taken.wallCoefficients)
        coefficient = WallCoefficient (coefficient);
    taken.gain = RoomShare (properties.gain, "Reflection gain");
    Post ([this, taken] { settings.SetReflectionProperties (taken); });
}

void SpatialAudioApiImpl::SetReverbProperties (const ReverbProperties& properties)
{
    if (! AcceptsChange (IsUsable (properties)))
        return;
    auto taken = properties;
    taken.gain = RoomShare (properties.gain, "Reverb gain");
    Post ([this, taken] { settings.SetReverbProperties (taken); });
}

//==============================================================================================================
int SpatialAudioApiImpl::TakeSourceId()
{
    auto id = nextSourceId.load();
    do
    {
        if (id == std::numeric_limits<std::int32_t>::max())
        {
            GetNullLogSink() << "No source ids left";
            return -1;
        }
    } while (! nextSourceId.compare_exchange_weak (id, id + 1));
    return id;
}

template <typename MakeChain>
int SpatialAudioApiImpl::AddSource (MakeChain makeChain)
{
    // The slot is claimed before the id is handed out, so that every id names a source that will exist: the
    // claims never exceed the graph's limit, whose refusal therefore never meets a source added here.
    auto claimed = claimedSources.load();
    do
    {
        if (claimed >= kMaxSourceCount)
        {
            GetNullLogSink() << "Source limit of " << kMaxSourceCount << " reached - refusing a new source";
            return -1;
        }
    } while (! claimedSources.compare_exchange_weak (claimed, claimed + 1));

    const auto id = TakeSourceId();
    if (id >= 0 && PostLink (makeChain (id)))
        return id;
    claimedSources.fetch_sub (1);
    return -1;
}

bool SpatialAudioApiImpl::PostLink (std::unique_ptr<SourceChain> chain)
{
    // Chains removed earlier are freed here, on a control thread, never on the audio thread.
    graphManager->ReleaseRetiredSources();
    // A chain refused at the source limit keeps its record and retires with it.
    return Post ([this, chain = std::move (chain)]() mutable {
        graphManager->LinkSource (std::move (chain), &settings.GetSourceParametersMap());
    });
}

int SpatialAudioApiImpl::AddAmbisonicSource (std::size_t numChannels)
{
    if (! IsComplete())
        return -1;
    if (numChannels < 4 || ! IsPerfectSquare (numChannels))
    {
        GetNullLogSink() << "Invalid number of channels for the ambisonic source: " << numChannels;
        return -1;
    }
    return AddSource ([this, numChannels] (int id) {
        const auto channels = std::min (numChannels, graphManager->GetMaxAmbisonicChannels());
        if (channels < numChannels)
            GetNullLogSink() << "Number of ambisonic channels will be diminished to " << channels;

        // A sound field keeps its level at any distance and feeds no room effect until the host says otherwise.
        auto chain = graphManager->MakeAmbisonicChain (id, channels);
        auto& parameters = chain->parameterRecord.mapped();
        parameters.roomEffectsGain = 0.0f;
        parameters.distanceRolloffModel = static_cast<std::int32_t> (DistanceRolloffModel::None);
        parameters.distanceAttenuation = 1.0f;
        return chain;
    });
}

int SpatialAudioApiImpl::AddStereoSource (std::size_t numChannels)
{
    if (! IsComplete())
        return -1;
    if (numChannels > 2)
    {
        GetNullLogSink() << "Unsupported number of input channels";
        return -1;
    }
    return AddSource ([this] (int id) {
        auto chain = graphManager->MakeStereoChain (id);
        chain->parameterRecord.mapped().binaural = false;
        return chain;
    });
}

int SpatialAudioApiImpl::AddSoundObjectSource (int renderingMode)
{
    if (! IsComplete())
        return -1;
    return AddSource ([this, renderingMode] (int id) {
        const auto config = GetRenderModeConfig (renderingMode);
        auto chain = graphManager->MakeSoundObjectChain (id, config.ambisonicOrder, config.binaural,
                                                         config.directPath);
        chain->parameterRecord.mapped().binaural = config.binaural;
        return chain;
    });
}

void SpatialAudioApiImpl::RemoveSource (int sourceId)
{
    if (! AcceptsChange())
        return;
    graphManager->ReleaseRetiredSources();
    // The record leaves with the chain, to be freed off the audio thread.
    Post ([this, sourceId] {
        if (graphManager->RemoveSource (sourceId, settings.GetSourceParametersMap().Extract (sourceId)))
            claimedSources.fetch_sub (1);
    });
}

//==============================================================================================================
template <typename Sample>
void SpatialAudioApiImpl::SetSourceInput (int sourceId, const Sample* interleaved, const Sample* const* planar,
                                          std::size_t numChannels, std::size_t numFrames)
{
    if (! IsComplete())
        return;

    const ScopedFlushToZero noDenormals;
    taskQueue.RunAll();

    if (interleaved == nullptr && planar == nullptr)
    {
        GetNullLogSink() << "Ignoring nullptr buffer";
        return;
    }
    if (numFrames != settings.GetFramesPerBuffer())
    {
        GetNullLogSink()
            << "Number of frames must match the frames per buffer specified during construction - ignoring buffer";
        return;
    }

    // Every read below indexes up to numChannels * numFrames, the planar pointer array included; a count that
    // makes the product wrap is refused before anything of the host's is read.
    if (numChannels > std::numeric_limits<std::size_t>::max() / numFrames)
    {
        GetNullLogSink() << "Ignoring a buffer of " << numChannels << " channels";
        return;
    }

    const auto sourceChannels = graphManager->GetSourceChannelCount (sourceId);
    if (sourceChannels == 0)
    {
        GetNullLogSink() << "Source audio buffer not found";
        return;
    }

    // Of planar input only the channels the source takes are read: the host's array of channel pointers need
    // be no longer than that, whatever count it names.
    const auto readChannels = planar != nullptr ? std::min (numChannels, sourceChannels) : numChannels;
    if (planar != nullptr && std::any_of (planar, planar + readChannels, [] (const Sample* c) { return c == nullptr; }))
    {
        GetNullLogSink() << "Ignoring nullptr buffer";
        return;
    }

    if (HasPositiveSample (interleaved, planar, readChannels, numFrames))
        logNonZeroSignalReceived();

    const bool monoToStereo = numChannels == 1 && sourceChannels == 2;
    if (numChannels < sourceChannels && ! monoToStereo)
    {
        GetNullLogSink() << "Number of input channels does not match the number of output channels";
        return;
    }

    auto* target = graphManager->GetSourceInputBuffer (sourceId);
    if (interleaved != nullptr)
    {
        if (monoToStereo)
            ImportInterleavedRemapped (interleaved, numFrames, numChannels, monoToStereoMap, target);
        else
            ImportInterleaved (interleaved, numFrames, numChannels, target);
    }
    else
    {
        if (monoToStereo)
            ImportPlanarRemapped (planar, numFrames, readChannels, monoToStereoMap, target);
        else
            ImportPlanar (planar, numFrames, readChannels, target);
    }

    if constexpr (std::is_same_v<Sample, float>)
        ZeroNonFiniteSamples (*target);
}

void SpatialAudioApiImpl::SetSourceInterleavedInput (int sourceId, const std::int16_t* audio,
                                                     std::size_t numChannels, std::size_t numFrames)
{
    SetSourceInput<std::int16_t> (sourceId, audio, nullptr, numChannels, numFrames);
}

void SpatialAudioApiImpl::SetSourceInterleavedInput (int sourceId, const float* audio, std::size_t numChannels,
                                                     std::size_t numFrames)
{
    SetSourceInput<float> (sourceId, audio, nullptr, numChannels, numFrames);
}

void SpatialAudioApiImpl::SetSourcePlanarInput (int sourceId, const std::int16_t* const* channels,
                                                std::size_t numChannels, std::size_t numFrames)
{
    SetSourceInput<std::int16_t> (sourceId, nullptr, channels, numChannels, numFrames);
}

void SpatialAudioApiImpl::SetSourcePlanarInput (int sourceId, const float* const* channels, std::size_t numChannels,
                                                std::size_t numFrames)
{
    SetSourceInput<float> (sourceId, nullptr, channels, numChannels, numFrames);
}

//==============================================================================================================
void SpatialAudioApiImpl::LoadKavrelData (const char* sessionKey, const char* language, bool force,
                                          SyncStatusCallback statusCallback, void* statusUser, bool* cancel)
{
    LogKr ("Calling LoadKavrelData");
    if (sessionKey == nullptr || language == nullptr)
    {
        GetNullLogSink() << "Ignoring a profile load without a session key or language";
        return;
    }
    if (! IsComplete())
        return;
    // The number is taken here, not when the load's file arrives: whichever of two overlapping loads finishes
    // last, the one begun last keeps its filters.
    StartProfileLoad (*loaderLink, TakeLoadNumber(), sessionKey, language, force, statusCallback, statusUser, cancel);
}

bool SpatialAudioApiImpl::EnablePersonalHrtf (bool enable, int variant)
{
    if (! IsComplete())
        return false;
    // Hosts call this from their audio thread: it never waits for a profile load that is installing its sets.
    const std::unique_lock loader (loaderMutex, std::try_to_lock);
    if (! loader.owns_lock())
    {
        GetNullLogSink() << "The personal HRTF cannot be switched while a personal profile is being installed";
        return false;
    }
    return SwitchFilterSets (enable, variant);
}

bool SpatialAudioApiImpl::SwitchFilterSets (bool enable, int variant)
{
    // Variants 4, 7 and 10 name the three variant slots; every other variant the personal set.
    static constexpr std::array<int, AmbisonicBinauralDecoderNode::kVariantCount> kVariantIds { 4, 7, 10 };
    const auto slot = static_cast<std::size_t> (std::find (kVariantIds.begin(), kVariantIds.end(), variant)
                                                - kVariantIds.begin());
    const bool personal = slot == kVariantIds.size();

    const auto& nodes = graphManager->GetDecoderNodes();
    const bool available = enable && std::all_of (nodes.begin(), nodes.end(), [&] (const auto& entry) {
        const auto& node = *entry.second;
        return (personal ? node.GetPersonalDecoder() : node.GetVariantDecoder (slot)) != nullptr;
    });

    // The output chain runs only while every decoder runs a chosen set: off before they leave it, on after.
    if (! available)
        personalHrtfEnabled.store (false);
    for (const auto& [order, node] : nodes)
    {
        if (! available)
            node->UseBuiltInDecoder();
        else if (personal)
            node->UsePersonalDecoder();
        else
            node->UseVariantDecoder (slot);
    }
    renderPasses.WaitForRunningPass();
    personalHrtfEnabled.store (available);

    tessary::library::setTessaryEnable (available);
    return available;
}

bool SpatialAudioApiImpl::SetKavrelHRTF (const char* path)
{
    const auto load = TakeLoadNumber();
    try
    {
        return SetKavrelHRTF (ReadPersonalHrtf (path), load);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool SpatialAudioApiImpl::SetKavrelHRTF (const PersonalHrtfLoad& hrtf, std::uint64_t load)
{
    LogKr ("Calling SetKavrelHRTF");
    if (! hrtf.loaded || ! IsComplete())
        return false;
    try
    {
        auto sets = BuildPersonalSets (hrtf.file);
        if (sets.empty())
            return false;

        const std::lock_guard loader (loaderMutex);
        // This load's file gave usable sets, and a load begun later has installed its own: the personal profile
        // this load was to bring is in place, in its newer form, so the load has not failed.
        if (load < installedPersonalLoad)
        {
            GetNullLogSink() << "A personal HRTF of a load begun later is installed already; this one is dropped";
            return true;
        }
        InstallPersonalSets (std::move (sets));
        installedPersonalLoad = load;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

SpatialAudioApiImpl::PersonalSets SpatialAudioApiImpl::BuildPersonalSets (const PersonalHrtfFile& file) const
{
    PersonalSets sets;
    for (const auto& [order, node] : graphManager->GetDecoderNodes())
    {
        auto decoder = BuildPersonalHrirFilters (file, order);
        if (decoder == nullptr)
            return {};
        sets.emplace_back (node.get(), std::move (decoder));
    }
    return sets;
}

void SpatialAudioApiImpl::InstallPersonalSets (PersonalSets sets)
{
    // The switch goes off first, so no personal set is active (the audio thread has moved past them) and the
    // sets being replaced can go now; it comes back on with the new ones.
    const bool wasOn = personalHrtfEnabled.load();
    if (wasOn)
        SwitchFilterSets (false, 0);
    for (auto& [node, decoder] : sets)
        node->InstallPersonalDecoder (std::move (decoder));
    if (wasOn)
        SwitchFilterSets (true, 0);
}

std::unique_ptr<ShBinauralDecoder> SpatialAudioApiImpl::BuildPersonalHrirFilters (const PersonalHrtfFile& file,
                                                                                 int order) const
{
    const auto sets = BuildPersonalShHrirs (file, order, settings.GetSampleRate());
    if (! sets)
        return nullptr;
    // The graph's engine is the audio thread's; this set transforms its kernels, and later its blocks, with its own.
    const auto frames = settings.GetFramesPerBuffer();
    return std::make_unique<ShBinauralDecoder> (sets->left, sets->right, frames, std::make_unique<FftEngine> (frames));
}

bool SpatialAudioApiImpl::LaunchWebApp (const char* sessionKey, const char* language)
{
    if (sessionKey == nullptr || language == nullptr)
        return false;
    return launchKavrelWebApp (sessionKey, language);
}

int SpatialAudioApiImpl::GetLocalSessionIDCount()
{
    return getLocalSessionIDCount();
}

SessionResult SpatialAudioApiImpl::GetLocalSessionID (int index)
{
    return getLocalSessionID (index);
}
} // namespace spatial
