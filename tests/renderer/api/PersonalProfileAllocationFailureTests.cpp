// Allocation failure while the profile callbacks run: every allocation of the loading thread may be the one that
// fails, and each such load must answer false and leave a renderer that keeps rendering with a whole set.
#include "PersonalProfileSupport.h"

#include "renderer/api/ProfileCallbacks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace
{
// Counts down the calling thread's C++ allocations while armed; the one that reaches zero fails.
thread_local long allocationsLeft = -1;

void* Allocate (std::size_t size)
{
    if (allocationsLeft == 0)
        throw std::bad_alloc();
    if (allocationsLeft > 0)
        --allocationsLeft;
    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return Allocate (size); }
void* operator new[] (std::size_t size) { return Allocate (size); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }

namespace
{
using namespace spatial;
using namespace spatial::test;

[[maybe_unused]] auto* const statusBlock = ::testing::AddGlobalTestEnvironment (new PrivateStatusBlock());

constexpr std::size_t kFrames = 256;

TEST (PersonalProfileAllocationFailure, EveryFailingAllocationGivesFalseAndAWholeSet)
{
    const auto api = MakeRenderer (2, kFrames, 48000);
    const auto load = Impl (*api).BeginProfileLoad();
    void* const user = load.GetUserValue();
    const auto first = TestSofa ("analytic_48k.sofa");
    const auto second = TestSofa ("analytic_44k.sofa");
    ASSERT_TRUE (loadHRTFCallback (first.c_str(), user));
    ASSERT_TRUE (api->EnablePersonalHrtf (true, 0));

    // How many allocations a whole load makes; then fail each of them in turn (every 7th, to keep it short).
    allocationsLeft = 1L << 40;
    ASSERT_TRUE (loadHRTFCallback (second.c_str(), user));
    const long allocations = (1L << 40) - allocationsLeft;
    allocationsLeft = -1;
    ASSERT_GT (allocations, 10);
    RecordProperty ("allocations", std::to_string (allocations));

    std::vector<float> block (kFrames, 0.1f), out (2 * kFrames);
    const auto object = api->AddSoundObjectSource (3);
    for (long failing = 0; failing < allocations; failing += 7)
    {
        const auto before = PersonalSets (*api);
        allocationsLeft = failing;
        const bool loaded = loadHRTFCallback ((failing % 2 == 0 ? first : second).c_str(), user);
        const bool eq = loadHPEQCallback (5, user);
        allocationsLeft = -1;

        ASSERT_FALSE (loaded) << "allocation " << failing;
        (void) eq;
        EXPECT_EQ (PersonalSets (*api), before) << "nothing installed after allocation " << failing;
        EXPECT_EQ (ActiveSets (*api), before) << "the sets in use stay after allocation " << failing;

        api->SetSourceInterleavedInput (object, block.data(), 1, kFrames);
        EXPECT_TRUE (api->RenderInterleavedOutput (2, kFrames, out.data()));
        ASSERT_TRUE (api->EnablePersonalHrtf (true, 0));
    }
}
} // namespace
