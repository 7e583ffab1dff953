#include "library/status/SharedAudioStatus.h"

#include "platform/system/SharedMemory.h"

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>

namespace tessary::library
{
namespace
{
static_assert (std::atomic<std::uint8_t>::is_always_lock_free && std::atomic<std::int32_t>::is_always_lock_free
                   && std::atomic<std::int64_t>::is_always_lock_free,
               "the status is shared between processes, so its atomics must not hide a lock");
static_assert (sizeof (SharedAudioStatus) == 24 && alignof (SharedAudioStatus) == 8);

constexpr const char* sharedStatusBaseName = "kavrel-tessary-brevanko-status-v1";

SharedAudioStatus& processLocalStatus()
{
    static SharedAudioStatus processLocal;
    return processLocal;
}

/** The mapped block, or null when shared memory cannot be had. */
platform::SharedMemoryBlock* mapSharedBlock()
{
    try
    {
        auto block = platform::SharedMemoryBlock::openOrCreate (
            getSharedAudioStatusName(), sizeof (SharedAudioStatus),
            [] (void* bytes, std::size_t) { new (bytes) SharedAudioStatus(); });
        return block.release();
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}
} // namespace

std::string getSharedAudioStatusName()
{
    if (const char* name = std::getenv ("TESSARY_SHARED_STATUS_NAME"); name != nullptr && *name != '\0')
        return name;

    return platform::SharedMemoryBlock::perUserName (sharedStatusBaseName);
}

SharedAudioStatus& getSharedAudioStatus()
{
    // Never unmapped: the renderer, the synchronisation's workers and a process that is ending may still read the
    // block, and holding the mapping keeps this process counted as one of its users until it ends. So it is held
    // by a pointer that no exit-time destructor touches, read on every call: a static that were only written
    // would be optimised away, and a leak checker would then report the mapping as lost.
    static platform::SharedMemoryBlock* const mapping = mapSharedBlock();
    if (mapping == nullptr)
        return processLocalStatus();
    return *std::launder (static_cast<SharedAudioStatus*> (mapping->getData()));
}

void setTessaryEnable (bool enable)
{
    getSharedAudioStatus().tessaryEnable.store (enable ? 1 : 0);
}
} // namespace tessary::library
