// A personal HRTF file that keeps the SOFA library busy delays only its own load: the personal-HRTF switch, the
// audio thread, later loads and the renderer's destruction go on; and a file too large is never handed to the
// library. This binary's mysofa_load stands in for libmysofa's: it counts its calls and holds every file whose
// name contains "held" until the test lets it go, then reads it with libmysofa's own.
#include "PersonalProfileSupport.h"

#include "KavrelSpatial.h"
#include "TemporaryDirectory.h"
#include "renderer/api/ProfileCallbacks.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mysofa.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

namespace
{
/** The reads being held, and whether they may go on. */
struct HeldReads
{
    std::mutex lock;
    std::condition_variable changed;
    int waiting = 0;
    bool released = false;
    int calls = 0;

    void WaitUntilHolding (int count)
    {
        std::unique_lock hold (lock);
        changed.wait (hold, [&] { return waiting >= count; });
    }

    void Release()
    {
        const std::lock_guard hold (lock);
        released = true;
        changed.notify_all();
    }

    void Reset()
    {
        const std::lock_guard hold (lock);
        waiting = 0;
        released = false;
        calls = 0;
    }
};

HeldReads heldReads;
} // namespace

extern "C" MYSOFA_HRTF* mysofa_load (const char* filename, int* err)
{
    using Load = MYSOFA_HRTF* (*) (const char*, int*);
    static const auto libraryLoad = reinterpret_cast<Load> (::dlsym (RTLD_NEXT, "mysofa_load"));
    {
        const std::lock_guard hold (heldReads.lock);
        ++heldReads.calls;
    }
    if (std::strstr (filename, "held") != nullptr)
    {
        std::unique_lock hold (heldReads.lock);
        ++heldReads.waiting;
        heldReads.changed.notify_all();
        heldReads.changed.wait (hold, [] { return heldReads.released; });
    }
    return libraryLoad (filename, err);
}

namespace
{
using namespace spatial;
using namespace spatial::test;

[[maybe_unused]] auto* const statusBlock = ::testing::AddGlobalTestEnvironment (new PrivateStatusBlock());

constexpr std::size_t kFrames = 256;
constexpr int kRate = 48000;

class HeldPersonalLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        heldReads.Reset();
        std::filesystem::copy_file (TestSofa ("analytic_44k.sofa"), heldPath);
    }

    /** Starts a load of the held file through the profile callback; its result lands in `heldResult`. */
    std::thread StartHeldLoad (void* user)
    {
        std::thread loader ([this, user] { heldResult = loadHRTFCallback (heldPath.c_str(), user); });
        heldReads.WaitUntilHolding (1);
        return loader;
    }

    tessary::test::TemporaryDirectory folder;
    const std::string heldPath = (folder.path() / "held.sofa").string();
    bool heldResult = true;
};

TEST_F (HeldPersonalLoad, TheSwitchRenderingAndALaterLoadGoOnAndTheLaterLoadStays)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    auto& impl = Impl (*api);
    const auto earlierLoad = impl.BeginProfileLoad();
    const auto laterLoad = impl.BeginProfileLoad();
    void* const user = earlierLoad.GetUserValue();
    ASSERT_TRUE (loadHRTFCallback (TestSofa ("analytic_48k.sofa").c_str(), user));
    ASSERT_TRUE (api->EnablePersonalHrtf (true, 0));
    const auto first = PersonalSets (*api);

    auto loader = StartHeldLoad (user);

    // Each call below returns while the held read has not been let go.
    EXPECT_FALSE (api->EnablePersonalHrtf (false, 0));
    EXPECT_EQ (ActiveSets (*api), BuiltInSets (*api));
    EXPECT_TRUE (api->EnablePersonalHrtf (true, 0));
    EXPECT_EQ (ActiveSets (*api), first);
    const std::vector<float> in (kFrames, 0.1f);
    std::vector<float> out (2 * kFrames);
    const auto source = api->AddSoundObjectSource (3);
    api->SetSourceInterleavedInput (source, in.data(), 1, kFrames);
    EXPECT_TRUE (api->RenderInterleavedOutput (2, kFrames, out.data()));
    EXPECT_TRUE (loadHPEQCallback (5, laterLoad.GetUserValue()));

    ASSERT_TRUE (loadHRTFCallback (TestSofa ("analytic_delays.sofa").c_str(), laterLoad.GetUserValue()));
    const auto later = PersonalSets (*api);
    EXPECT_NE (later, first);
    EXPECT_EQ (ActiveSets (*api), later);

    heldReads.Release();
    loader.join();
    EXPECT_TRUE (heldResult) << "a load that began before the installed one gives way to it, and has not failed";
    EXPECT_EQ (PersonalSets (*api), later);
    EXPECT_EQ (ActiveSets (*api), later);
    EXPECT_TRUE (impl.IsPersonalHrtfEnabled());
}

TEST_F (HeldPersonalLoad, ALoadThatFinishesAloneIsInstalled)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    const auto load = Impl (*api).BeginProfileLoad();
    void* const user = load.GetUserValue();
    ASSERT_TRUE (loadHRTFCallback (TestSofa ("analytic_48k.sofa").c_str(), user));
    const auto first = PersonalSets (*api);

    auto loader = StartHeldLoad (user);
    heldReads.Release();
    loader.join();
    EXPECT_TRUE (heldResult);
    EXPECT_NE (PersonalSets (*api), first);
}

TEST_F (HeldPersonalLoad, TheRendererIsDestroyedWithoutWaitingForTheRead)
{
    auto api = MakeRenderer (2, kFrames, kRate);
    const auto load = Impl (*api).BeginProfileLoad();
    auto loader = StartHeldLoad (load.GetUserValue());

    api.reset();

    heldReads.Release();
    loader.join();
    EXPECT_FALSE (heldResult) << "the renderer had gone when the file was read";
}
TEST_F (HeldPersonalLoad, AFileLargerThanTheBoundNeverReachesTheLibrary)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    auto& impl = Impl (*api);

    // A good file with zeros after its end (sparse: no disk used).
    const auto padded = folder.path() / "padded.sofa";
    std::filesystem::copy_file (TestSofa ("analytic_48k.sofa"), padded);
    std::filesystem::resize_file (padded, SofaHrtfReader::kMaxFileBytes + 1);

    EXPECT_FALSE (impl.SetKavrelHRTF (padded.string().c_str()));
    EXPECT_EQ (heldReads.calls, 0);

    std::filesystem::resize_file (padded, SofaHrtfReader::kMaxFileBytes);
    impl.SetKavrelHRTF (padded.string().c_str());
    EXPECT_EQ (heldReads.calls, 1) << "a file of the bound's size is read";
}
} // namespace
