// How the profile library's callbacks reach a renderer that may be destroyed while a load is in flight.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace spatial
{
class SpatialAudioApiImpl;
struct ProfileLoaderHandle;

/**
    A renderer's entry in a process-wide table of live renderers. The profile library's callbacks receive an
    opaque user value (a number, never an address), look it up and run on the renderer through a shared,
    reference-counted handle while holding it. Destroying the link takes the entry out of the table and waits
    for a callback that is running on the renderer; callbacks that arrive later find nothing and return false.
    Numbers are never reused, so a late callback never reaches a renderer made later at the same address.
*/
class ProfileLoaderLink
{
public:
    explicit ProfileLoaderLink (SpatialAudioApiImpl& renderer);
    /** Waits for a callback running on the renderer; afterwards none can reach it. */
    ~ProfileLoaderLink();

    ProfileLoaderLink (const ProfileLoaderLink&) = delete;
    ProfileLoaderLink& operator= (const ProfileLoaderLink&) = delete;

    /** The value handed to the profile library as the callbacks' user. */
    void* GetUserValue() const noexcept;

    /** Runs `call` on the renderer that `user` names, one call per renderer at a time; false when none does
        (null, unknown or destroyed). */
    static bool CallRenderer (void* user, const std::function<bool (SpatialAudioApiImpl&)>& call);

private:
    std::shared_ptr<ProfileLoaderHandle> handle;
    std::uintptr_t number;
};
} // namespace spatial
