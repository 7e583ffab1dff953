#include "renderer/api/ProfileLoaderLink.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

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
struct LinkTable
{
    std::mutex lock;
    std::uintptr_t lastNumber = 0;
    std::unordered_map<std::uintptr_t, std::shared_ptr<ProfileLoaderHandle>> links;
};

// Never destroyed: a library worker may still call back while the process ends.
LinkTable& GetLinkTable()
{
    static auto& table = *new LinkTable();
    return table;
}
} // namespace

ProfileLoaderLink::ProfileLoaderLink (SpatialAudioApiImpl& renderer)
    : handle (std::make_shared<ProfileLoaderHandle>())
{
    handle->renderer = &renderer;
    auto& table = GetLinkTable();
    const std::lock_guard lock (table.lock);
    number = ++table.lastNumber;
    table.links.emplace (number, handle);
}

ProfileLoaderLink::~ProfileLoaderLink()
{
    {
        auto& table = GetLinkTable();
        const std::lock_guard lock (table.lock);
        table.links.erase (number);
    }
    const std::lock_guard running (handle->callLock);
    handle->renderer = nullptr;
}

void* ProfileLoaderLink::GetUserValue() const noexcept
{
    return reinterpret_cast<void*> (number);
}

bool ProfileLoaderLink::CallRenderer (void* user, const std::function<bool (SpatialAudioApiImpl&)>& call)
{
    std::shared_ptr<ProfileLoaderHandle> found;
    {
        auto& table = GetLinkTable();
        const std::lock_guard lock (table.lock);
        const auto entry = table.links.find (reinterpret_cast<std::uintptr_t> (user));
        if (entry == table.links.end())
            return false;
        found = entry->second;
    }
    const std::lock_guard running (found->callLock);
    return found->renderer != nullptr && call (*found->renderer);
}
} // namespace spatial
