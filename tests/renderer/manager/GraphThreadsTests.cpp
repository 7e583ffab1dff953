// Chains made and freed on a control thread while the audio thread links, renders and removes them.
#include "renderer/effects/SourceGains.h"
#include "renderer/manager/GraphManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>

namespace spatial
{
namespace
{
TEST (GraphThreads, ChainsMadeAndFreedElsewhereWhileTheAudioThreadRenders)
{
    // The audio side waits for nothing: a round that finds the slot empty still renders whatever
    // is linked.
    constexpr std::size_t kBlock = 128;
    constexpr int kChains = 200;
    RendererSettings settings (2, kBlock, 48000);
    GraphManager graph (settings);

    // One chain at a time passes from the control thread to the audio thread.
    std::atomic<SourceChain*> handOver { nullptr };
    std::atomic<bool> controlDone { false };

    std::thread control ([&] {
        for (int id = 0; id < kChains; ++id)
        {
            // Ids divisible by 3 take the ambisonic branch, so the sound object branch gets 2 or 3
            // as its second argument: id 1 gives 2, id 2 gives 3.
            auto chain = id % 3 == 0 ? graph.MakeAmbisonicChain (id, 9)
                                     : graph.MakeSoundObjectChain (id, 1 + id % 3, id % 2 == 0, true);
            SourceChain* expected = nullptr;
            // The exchange succeeds only on an empty slot. A failed try writes the waiting pointer
            // into expected, which must go back to null or the next try could overwrite a chain
            // not yet taken.
            while (! handOver.compare_exchange_weak (expected, chain.get()))
            {
                expected = nullptr;
                std::this_thread::yield();
            }
            // The audio thread may already own the chain here, so it must not be dereferenced,
            // only let go.
            chain.release(); // now owned through handOver
            graph.ReleaseRetiredSources();
        }
        controlDone = true;
    });

    auto& records = settings.GetSourceParametersMap();
    std::deque<int> live;
    int linked = 0;
    // The flag has to be read before the slot. It is set after the last hand-over, so once it
    // reads true, an empty slot means that no chain is still to come.
    while (! controlDone || handOver.load() != nullptr)
    {
        if (std::unique_ptr<SourceChain> chain { handOver.exchange (nullptr) })
        {
            const int id = chain->sourceId;
            chain->parameterRecord = records.Insert (std::move (chain->parameterRecord));
            records.Find (id)->position = Position (static_cast<float> (id % 5) - 2.0f, 0, -2);
            EXPECT_TRUE (graph.LinkSource (std::move (chain)));
            live.push_back (id);
            ++linked;
        }
        // At most one chain is linked per round, so one removal per round keeps the list at 8 or
        // fewer.
        if (live.size() > 8)
        {
            graph.RemoveSource (live.front(), records.Extract (live.front()));
            live.pop_front();
        }
        records.ForEach ([&] (SourceParameters* p) { UpdateSourceGains (1, 0, 0, Position(), p); });
        for (const int id : live)
            (*graph.GetSourceInputBuffer (id))[0][0] = 1.0f;
        graph.ProcessGraph();
        if (! live.empty())
        {
            EXPECT_NE (graph.GetStereoOutput(), nullptr);
        }
    }
    control.join();
    // With the control thread joined, this thread can free what was removed after that thread's
    // last call.
    graph.ReleaseRetiredSources();
    EXPECT_EQ (linked, kChains);
    EXPECT_EQ (graph.GetSourceCount(), live.size());
}
} // namespace
} // namespace spatial
