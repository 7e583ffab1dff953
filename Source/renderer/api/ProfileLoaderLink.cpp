/*
 * Lets library callbacks reach a renderer through a numeric key instead of a pointer, so a late
 * call finds either a live renderer or nothing. MakeLoad enters a key in a process-wide table,
 * CallRenderer looks it up and runs the call under the handle's lock, and destroying the Load
 * removes it. The link's destructor clears the renderer pointer under that same lock.
 */
#include "renderer/api/ProfileLoaderLink.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace spatial
{
/** What a callback holds of a renderer while it runs on it. */
struct ProfileLoaderHandle
{
    std::mutex callLock;
    SpatialAudioApiImpl* renderer;
};

namespace
{
struct LoadEntry
{
    std::shared_ptr<ProfileLoaderHandle> handle;
    std::uint64_t loadNumber = 0;
};

struct LinkTable
{
    std::mutex lock;
    std::uintptr_t lastKey = 0;
    std::unordered_map<std::uintptr_t, LoadEntry> loads;
};

// Never destroyed: a library worker may still call back while the process ends.
LinkTable& GetLinkTable()
{
    static auto& table = *new LinkTable();
    return table;
}
} // namespace

ProfileLoaderLink::Load::Load (std::uintptr_t keyIn) noexcept : key (keyIn) {}

// The source is left with key 0, so its destructor does not erase the entry that now belongs to
// this object.
ProfileLoaderLink::Load::Load (Load&& other) noexcept : key (std::exchange (other.key, 0)) {}

ProfileLoaderLink::Load::~Load()
{
    if (key == 0)
        return;
    auto& table = GetLinkTable();
    const std::lock_guard lock (table.lock);
    table.loads.erase (key);
}

void* ProfileLoaderLink::Load::GetUserValue() const noexcept
{
    return reinterpret_cast<void*> (key);
}

ProfileLoaderLink::ProfileLoaderLink (SpatialAudioApiImpl& renderer)
    : handle (std::make_shared<ProfileLoaderHandle>())
{
    handle->renderer = &renderer;
}

ProfileLoaderLink::~ProfileLoaderLink()
{
    // Waits for a call already running on the renderer; later calls find null and return false.
    const std::lock_guard running (handle->callLock);
    handle->renderer = nullptr;
}

ProfileLoaderLink::Load ProfileLoaderLink::MakeLoad (std::uint64_t loadNumber)
{
    auto& table = GetLinkTable();
    const std::lock_guard lock (table.lock);
    // Keys count up from 1, so null never names a load and an ended load's key is not given to a
    // later one.
    const auto key = table.lastKey + 1;
    table.loads.emplace (key, LoadEntry { handle, loadNumber });
    table.lastKey = key;
    return Load (key);
}

bool ProfileLoaderLink::CallRenderer (void* user,
                                      const std::function<bool (SpatialAudioApiImpl&, std::uint64_t)>& call)
{
    LoadEntry found;
    {
        auto& table = GetLinkTable();
        const std::lock_guard lock (table.lock);
        const auto entry = table.loads.find (reinterpret_cast<std::uintptr_t> (user));
        if (entry == table.loads.end())
            return false;
        // The copy keeps the handle alive after the table lock is released, so a long call does
        // not block other loads' lookups.
        found = entry->second;
    }
    const std::lock_guard running (found.handle->callLock);
    return found.handle->renderer != nullptr && call (*found.handle->renderer, found.loadNumber);
}
} // namespace spatial
