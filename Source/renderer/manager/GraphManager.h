// Builds and owns the renderer's processing graph: the fixed part and one short chain per source.
#pragma once

#include "renderer/ambisonics/ShEncodingTable.h"
#include "renderer/convolution/FftEngine.h"
#include "renderer/graph/SinkNode.h"
#include "renderer/hrir/RateConverter.h"
#include "renderer/manager/RetireList.h"
#include "renderer/manager/SourceChain.h"
#include "renderer/nodes/AmbisonicBinauralDecoderNode.h"
#include "renderer/nodes/AmbisonicMixingEncoderNode.h"
#include "renderer/nodes/BufferedSourceNode.h"
#include "renderer/nodes/GainMixerNode.h"
#include "renderer/nodes/MixerNode.h"
#include "renderer/nodes/ReflectionsNode.h"
#include "renderer/nodes/ReverbNode.h"
#include "renderer/nodes/StereoMixingPannerNode.h"
#include "renderer/settings/GlobalConfig.h"
#include "renderer/settings/RendererSettings.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace spatial
{
/** The renderer's graph. The constructor builds the fixed part: sink <- stereo mixer <- {binaural decoder n <-
    ambisonic mixer n <- encoder n, for n = 1, 2, 3}, stereo panner, reflections (reflections gain mixer ->
    reflections node -> ambisonic mixer 1) and reverb (reverb gain mixer -> reverb node -> stereo mixer). Each
    source hooks one short chain into it, chosen by its kind and rendering mode; removing a source ends its source
    node and cuts its chain's links into the fixed part at once (no walk over the graph).

    Threads: construct on any thread; everything else on the audio thread, except the Make...Chain operations and
    ReleaseRetiredSources, which other threads call while the audio thread renders. A source added through a chain
    made elsewhere and linked by LinkSource, and any source removed, costs the audio thread no allocation and no
    free: removed chains wait in a retire list until ReleaseRetiredSources (or the destructor) frees them. The
    Add...Source operations make and link in one call (they allocate). At most kMaxSourceCount sources are live. */
class GraphManager
{
public:
    explicit GraphManager (const RendererSettings& settings);
    ~GraphManager();

    GraphManager (const GraphManager&) = delete;
    GraphManager& operator= (const GraphManager&) = delete;

    /** False when a decoder could not make its built-in filter set; the graph must not be used then. */
    bool IsComplete() const noexcept;

    /** A sound field of 4, 9 or 16 channels (checked by the caller). */
    void AddAmbisonicSource (int sourceId, std::size_t numChannels);
    /** A two-channel source mixed straight into the stereo mix. */
    void AddStereoSource (int sourceId);
    /** A mono source placed in space; order 1 to 3 (checked by the caller). */
    void AddSoundObjectSource (int sourceId, int order, bool binaural, bool directPath);
    /** Ends and removes a source of any kind; its chain goes to the retire list. False for an unknown id. */
    bool RemoveSource (int sourceId);
    /** The same, retiring the source's parameter record (taken out of the settings by the caller) with it. */
    bool RemoveSource (int sourceId, SourceParametersMap::Entry parameterRecord);

    /** The chains behind the Add...Source operations, made without touching the live graph. */
    std::unique_ptr<SourceChain> MakeAmbisonicChain (int sourceId, std::size_t numChannels) const;
    std::unique_ptr<SourceChain> MakeStereoChain (int sourceId) const;
    std::unique_ptr<SourceChain> MakeSoundObjectChain (int sourceId, int order, bool binaural, bool directPath) const;
    /** Hooks a chain into the graph (a source with the same id is removed first). False, after a warning, when
        kMaxSourceCount sources are live already: the chain is then retired unused, its record with it. With
        `records`, a linked chain's record goes into them, and a replaced source's record retires with its chain. */
    bool LinkSource (std::unique_ptr<SourceChain> chain, SourceParametersMap* records = nullptr);
    /** Frees the chains removed so far. Not on the audio thread. */
    void ReleaseRetiredSources();

    /** The buffer to fill with the source's next block (and the mark that it holds one), or null after a warning
        for an unknown id. */
    AudioBuffer* GetSourceInputBuffer (int sourceId);
    /** The channel count of the source's input buffer, without marking a new block; 0 after a warning for an
        unknown id. */
    std::size_t GetSourceChannelCount (int sourceId) const;

    /** One pass of the graph. */
    void ProcessGraph();
    /** The stereo mix of the last pass, null when nothing was mixed. */
    const AudioBuffer* GetStereoOutput() const noexcept;

    /** Unmutes (true) or mutes both room sends; the room nodes keep running and ring out. */
    void EnableRoomEffects (bool enable) noexcept;
    bool GetRoomEffectsEnabled() const noexcept { return roomEffectsEnabled; }
    void UpdateReflections();
    void UpdateReverb();

    /** (maxAmbisonicOrder + 1)^2: 16. */
    std::size_t GetMaxAmbisonicChannels() const noexcept;

    /** The binaural decoder of each configured order; the set of orders never changes. */
    const std::unordered_map<int, std::shared_ptr<AmbisonicBinauralDecoderNode>>& GetDecoderNodes() const noexcept
    {
        return decoderNodes;
    }
    /** The end of the graph, for inspection. */
    const SinkNode& GetSinkNode() const noexcept { return *sinkNode; }
    std::size_t GetSourceCount() const noexcept { return sourceNodes.size(); }

private:
    std::unordered_map<int, std::shared_ptr<AmbisonicBinauralDecoderNode>> decoderNodes;
    RateConverter rateConverter;
    const RendererSettings& settings;
    FftEngine fftEngine;
    bool roomEffectsEnabled = true;
    std::shared_ptr<GainMixerNode> reverbGainMixer;
    std::shared_ptr<ReflectionsNode> reflectionsNode;
    std::shared_ptr<GainMixerNode> reflectionsGainMixer;
    std::shared_ptr<ReverbNode> reverbNode;
    GlobalConfig config;
    std::unique_ptr<ShEncodingTable> encodingTable;
    std::unordered_map<int, std::shared_ptr<MixerNode>> ambisonicMixers;
    std::shared_ptr<MixerNode> stereoMixer;
    std::unordered_map<int, std::shared_ptr<AmbisonicMixingEncoderNode>> encoderNodes;
    std::shared_ptr<StereoMixingPannerNode> stereoPanner;
    std::shared_ptr<SinkNode> sinkNode;
    SourceNodeMap sourceNodes;
    std::vector<std::unique_ptr<SourceChain>> liveChains;
    RetireList retiredChains;

    std::shared_ptr<BufferedSourceNode> FindSourceNode (int sourceId) const;
    void InitializeAmbisonicChain (int order, const std::string& hrirAsset);
    void InitializeReflections();
    void InitializeReverb();

    std::unique_ptr<SourceChain> MakeChain (int sourceId, std::size_t numChannels) const;
    void Retire (std::unique_ptr<SourceChain> chain) noexcept;
};
} // namespace spatial
