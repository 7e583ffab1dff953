/*
 * Wires the renderer's nodes together and moves sources in and out of the running graph. The
 * constructor connects the fixed nodes directly; the Make...Chain methods build a source's nodes
 * and only note the connections into the fixed part, which LinkSource makes later. RemoveSource
 * undoes this, gathers what the source owned back into its chain and retires it for
 * ReleaseRetiredSources to free. sourceNodes and liveChains must hold the same ids at all times,
 * since removal looks an id up in one and relies on finding it in the other.
 */
#include "renderer/manager/GraphManager.h"

#include "renderer/buffers/NullLogSink.h"
#include "renderer/nodes/FoaRotatorNode.h"
#include "renderer/nodes/GainNode.h"
#include "renderer/nodes/HoaRotatorNode.h"
#include "renderer/nodes/MonoFromSoundfieldNode.h"
#include "renderer/nodes/NearFieldEffectNode.h"
#include "renderer/nodes/OcclusionNode.h"
#include "renderer/settings/RendererConstants.h"

#include <algorithm>

namespace spatial
{
namespace
{
using Publisher = PublisherNode<const AudioBuffer*>;

// Arguments run against the signal: the subscriber reads what the publisher produces. The cast to
// the common publisher base lets any pair of node types connect.
template <typename Subscriber, typename PublishingNode>
void Subscribe (Subscriber& subscriber, const std::shared_ptr<PublishingNode>& publisher)
{
    subscriber->Subscribe (std::static_pointer_cast<Publisher> (publisher));
}

// Notes a connection for LinkSource instead of making it, so the live graph stays untouched. The
// subscriber is a raw pointer to a fixed node, which this manager owns; a chain must therefore not
// be linked or unlinked after the manager is gone.
template <typename Subscriber, typename PublishingNode>
void AddLink (SourceChain& chain, const std::shared_ptr<Subscriber>& subscriber,
              const std::shared_ptr<PublishingNode>& publisher)
{
    chain.links.push_back ({ subscriber.get(), std::static_pointer_cast<Publisher> (publisher) });
}
} // namespace

// The settings are kept by reference and must outlive the manager.
GraphManager::GraphManager (const RendererSettings& s)
    : settings (s), fftEngine (s.GetFramesPerBuffer()), sinkNode (std::make_shared<SinkNode>())
{
    // Room for the full source count up front, so that linking on the audio thread neither grows
    // the vector nor rehashes the map.
    sourceNodes.reserve (kMaxSourceCount);
    liveChains.reserve (kMaxSourceCount);

    stereoMixer = std::make_shared<MixerNode> (settings, 2);
    Subscribe (sinkNode, stereoMixer);

    // Made before the encoders, which keep only a raw pointer to it. The loop then gives each
    // configured order its mixer, decoder and encoder; the encoder comes last because it
    // subscribes to that order's mixer.
    encodingTable = std::make_unique<ShEncodingTable> (config.maxAmbisonicOrder);
    for (const auto& [order, asset] : config.shHrirAssets)
    {
        InitializeAmbisonicChain (order, asset);
        auto encoder = std::make_shared<AmbisonicMixingEncoderNode> (settings, encodingTable.get(), order);
        encoderNodes[order] = encoder;
        Subscribe (ambisonicMixers.at (order), encoder);
    }

    stereoPanner = std::make_shared<StereoMixingPannerNode> (settings);
    Subscribe (stereoMixer, stereoPanner);

    // Both need nodes made above: reflections feed the order 1 mixer, reverb the stereo mixer.
    InitializeReflections();
    InitializeReverb();
}

GraphManager::~GraphManager() = default;

void GraphManager::InitializeAmbisonicChain (int order, const std::string& hrirAsset)
{
    auto mixer = std::make_shared<MixerNode> (settings, ChannelsOfOrder (order));
    ambisonicMixers[order] = mixer;
    // All decoders are handed the same FFT engine and rate converter, both members of this
    // manager.
    auto decoder = std::make_shared<AmbisonicBinauralDecoderNode> (settings, order, hrirAsset, &fftEngine,
                                                                    &rateConverter);
    decoderNodes[order] = decoder;
    Subscribe (decoder, mixer);
    Subscribe (stereoMixer, decoder);
}

void GraphManager::InitializeReflections()
{
    reflectionsGainMixer = std::make_shared<GainMixerNode> (AttenuationKind::Reflections, settings, 1);
    reflectionsNode = std::make_shared<ReflectionsNode> (settings);
    Subscribe (reflectionsNode, reflectionsGainMixer);
    // at() throws if the configuration has no order 1, so that order is required.
    Subscribe (ambisonicMixers.at (1), reflectionsNode);
}

void GraphManager::InitializeReverb()
{
    reverbGainMixer = std::make_shared<GainMixerNode> (AttenuationKind::Reverb, settings, 1);
    reverbNode = std::make_shared<ReverbNode> (settings, &fftEngine);
    Subscribe (reverbNode, reverbGainMixer);
    Subscribe (stereoMixer, reverbNode);
}

bool GraphManager::IsComplete() const noexcept
{
    return std::all_of (decoderNodes.begin(), decoderNodes.end(),
                        [] (const auto& entry) { return entry.second->IsReady(); });
}

// The common start of every chain. The source is put into a temporary map and extracted again to
// obtain a ready map node, which LinkSource can insert without allocating.
std::unique_ptr<SourceChain> GraphManager::MakeChain (int sourceId, std::size_t numChannels) const
{
    auto chain = std::make_unique<SourceChain>();
    chain->sourceId = sourceId;
    chain->source = std::make_shared<BufferedSourceNode> (sourceId, numChannels, settings.GetFramesPerBuffer());
    SourceNodeMap staging;
    staging.emplace (sourceId, chain->source);
    chain->sourceEntry = staging.extract (sourceId);
    chain->parameterRecord = SourceParametersMap::MakeEntry (sourceId);
    return chain;
}

// The signal runs source, gain, occlusion, and from there in parallel to the encoder or panner and
// through the near-field effect to the stereo mix. The room sends tap the source ahead of the
// gain, so without a direct path the chain holds no processing nodes but still feeds reflections
// and reverb.
std::unique_ptr<SourceChain> GraphManager::MakeSoundObjectChain (int sourceId, int order, bool binaural,
                                                                 bool directPath) const
{
    auto chain = MakeChain (sourceId, 1);
    if (directPath)
    {
        auto gain = std::make_shared<GainNode> (sourceId, 1, AttenuationKind::Direct, settings);
        Subscribe (gain, chain->source);
        auto occlusion = std::make_shared<OcclusionNode> (sourceId, settings);
        Subscribe (occlusion, gain);
        auto nearField = std::make_shared<NearFieldEffectNode> (sourceId, settings);
        // With a maximum order of 3, a request for order 5 goes to encoder 3 and order 0 to
        // encoder 1.
        if (binaural)
            // An order outside the configuration would find no encoder; the nearest configured one takes it.
            AddLink (*chain, encoderNodes.at (std::clamp (order, 1, config.maxAmbisonicOrder)), occlusion);
        else
            AddLink (*chain, stereoPanner, occlusion);
        Subscribe (nearField, occlusion);
        AddLink (*chain, stereoMixer, nearField);
        chain->nodes = { gain, occlusion, nearField };
    }
    AddLink (*chain, reflectionsGainMixer, chain->source);
    AddLink (*chain, reverbGainMixer, chain->source);
    return chain;
}

std::unique_ptr<SourceChain> GraphManager::MakeAmbisonicChain (int sourceId, std::size_t numChannels) const
{
    auto chain = MakeChain (sourceId, numChannels);
    const int order = std::clamp (OrderFromChannelCount (numChannels), 1, config.maxAmbisonicOrder);
    auto gain = std::make_shared<GainNode> (sourceId, numChannels, AttenuationKind::Direct, settings);
    Subscribe (gain, chain->source);
    std::shared_ptr<ProcessingNode> rotator;
    if (order == 1)
        rotator = std::make_shared<FoaRotatorNode> (sourceId, settings);
    else
        rotator = std::make_shared<HoaRotatorNode> (sourceId, settings, order);
    Subscribe (rotator, gain);
    AddLink (*chain, ambisonicMixers.at (order), rotator);
    // Taken from the source itself, before gain and rotation: the room mixers are set up with
    // attenuation kinds of their own.
    auto mono = std::make_shared<MonoFromSoundfieldNode> (sourceId, settings);
    Subscribe (mono, chain->source);
    AddLink (*chain, reflectionsGainMixer, mono);
    AddLink (*chain, reverbGainMixer, mono);
    chain->nodes = { gain, rotator, mono };
    return chain;
}

std::unique_ptr<SourceChain> GraphManager::MakeStereoChain (int sourceId) const
{
    auto chain = MakeChain (sourceId, 2);
    auto gain = std::make_shared<GainNode> (sourceId, 2, AttenuationKind::Input, settings);
    Subscribe (gain, chain->source);
    AddLink (*chain, stereoMixer, gain);
    chain->nodes = { gain };
    return chain;
}

// Replacement comes before the limit check, so a source can be replaced even when the graph is
// full: the removal frees the slot that the new chain takes.
bool GraphManager::LinkSource (std::unique_ptr<SourceChain> chain, SourceParametersMap* records)
{
    if (chain == nullptr)
        return false;
    const int id = chain->sourceId;
    // Searched directly because FindSourceNode would log a warning for each new id.
    if (sourceNodes.find (id) != sourceNodes.end())
        RemoveSource (id, records != nullptr ? records->Extract (id) : SourceParametersMap::Entry());
    if (liveChains.size() >= kMaxSourceCount)
    {
        GetNullLogSink() << "Source limit of " << kMaxSourceCount << " reached - dropping source " << id;
        Retire (std::move (chain));
        return false;
    }
    for (const auto& link : chain->links)
        link.subscriber->Subscribe (link.publisher);
    // Only the map node moves out of the chain; chain->source still shares ownership of the source
    // node.
    sourceNodes.insert (std::move (chain->sourceEntry));
    // Without records the default record stays in the chain and is freed with it.
    if (records != nullptr)
        records->Insert (std::move (chain->parameterRecord));
    liveChains.push_back (std::move (chain));
    return true;
}

// The result of LinkSource is dropped here, so at the source limit only the log tells that nothing
// was added.
void GraphManager::AddAmbisonicSource (int sourceId, std::size_t numChannels)
{
    LinkSource (MakeAmbisonicChain (sourceId, numChannels));
}

void GraphManager::AddStereoSource (int sourceId)
{
    LinkSource (MakeStereoChain (sourceId));
}

void GraphManager::AddSoundObjectSource (int sourceId, int order, bool binaural, bool directPath)
{
    LinkSource (MakeSoundObjectChain (sourceId, order, binaural, directPath));
}

std::size_t GraphManager::GetSourceChannelCount (int sourceId) const
{
    const auto node = FindSourceNode (sourceId);
    return node == nullptr ? 0 : node->GetChannelCount();
}

std::shared_ptr<BufferedSourceNode> GraphManager::FindSourceNode (int sourceId) const
{
    const auto found = sourceNodes.find (sourceId);
    if (found != sourceNodes.end())
        return found->second;
    GetNullLogSink() << "Source node " << sourceId << " not found";
    return nullptr;
}

bool GraphManager::RemoveSource (int sourceId)
{
    return RemoveSource (sourceId, SourceParametersMap::Entry());
}

bool GraphManager::RemoveSource (int sourceId, SourceParametersMap::Entry parameterRecord)
{
    const auto node = FindSourceNode (sourceId);
    if (node == nullptr)
        return false;
    // Ends the stream while the source is still linked.
    node->MarkEndOfStream();
    // Only the chain's own links are cut, never a walk over the whole graph: a scene change may remove hundreds
    // of sources in one block.
    const auto live = std::find_if (liveChains.begin(), liveChains.end(),
                                    [sourceId] (const auto& chain) { return chain->sourceId == sourceId; });
    // Used without a check for end(): an id found in sourceNodes also has a live chain.
    for (const auto& link : (*live)->links)
        link.subscriber->Unsubscribe (link.publisher);
    // The last chain fills the gap, so removal shifts nothing but changes the order: A, B, C, D
    // without B becomes A, D, C. When the removed chain is the last one, its slot is already null
    // and the move onto itself does nothing.
    auto chain = std::move (*live);
    *live = std::move (liveChains.back());
    liveChains.pop_back();

    // Extracting instead of erasing keeps the map node alive inside the chain, so nothing is freed
    // here.
    chain->sourceEntry = sourceNodes.extract (sourceId);
    // An empty entry must not overwrite the record that a chain linked without records still
    // holds.
    if (! parameterRecord.empty())
        chain->parameterRecord = std::move (parameterRecord);
    Retire (std::move (chain));
    return true;
}

void GraphManager::Retire (std::unique_ptr<SourceChain> chain) noexcept
{
    retiredChains.Retire (std::move (chain));
}

void GraphManager::ReleaseRetiredSources()
{
    retiredChains.ReleaseAll();
}

AudioBuffer* GraphManager::GetSourceInputBuffer (int sourceId)
{
    const auto node = FindSourceNode (sourceId);
    return node != nullptr ? node->GetInputBuffer() : nullptr;
}

// The graph is pulled from its end: reading the sink's inputs is what sets the nodes before it to
// work.
void GraphManager::ProcessGraph()
{
    sinkNode->ReadInputs();
}

const AudioBuffer* GraphManager::GetStereoOutput() const noexcept
{
    return stereoMixer->GetOutput();
}

// Muting at the two mixers leaves the links of all chains in place, so sources can come and go
// while room effects are off.
void GraphManager::EnableRoomEffects (bool enable) noexcept
{
    roomEffectsEnabled = enable;
    reflectionsGainMixer->SetMute (! roomEffectsEnabled);
    reverbGainMixer->SetMute (! roomEffectsEnabled);
}

void GraphManager::UpdateReflections()
{
    reflectionsNode->Update();
}

void GraphManager::UpdateReverb()
{
    reverbNode->Update();
}

std::size_t GraphManager::GetMaxAmbisonicChannels() const noexcept
{
    return ChannelsOfOrder (config.maxAmbisonicOrder);
}
} // namespace spatial
