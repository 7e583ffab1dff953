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
    A renderer's handle for the profile library's callbacks. Each profile load gets a user value of its own: an
    opaque number (never an address) in a process-wide table, naming the renderer and the load's number. A
    callback looks its value up and runs on the renderer through a shared, reference-counted handle while holding
    it. Destroying the link waits for a callback that is running on the renderer; callbacks that arrive later find
    no renderer and return false. Values are never reused, so a late callback never reaches a renderer made later
    at the same address, nor another load.

    @code
    auto load = link.MakeLoad (number);
    getKavrelDataAsync (..., load.GetUserValue(), ...); // keep `load` until the final report
    @endcode
*/
class ProfileLoaderLink
{
public:
    /** One load's user value, in the table while this lives; movable, and free to outlive the renderer. */
    class Load
    {
    public:
        ~Load();
        Load (Load&& other) noexcept;
        Load& operator= (Load&&) = delete;
        Load (const Load&) = delete;
        Load& operator= (const Load&) = delete;

        /** The value handed to the profile library as the user of this load's callbacks. */
        void* GetUserValue() const noexcept;

    private:
        friend class ProfileLoaderLink;
        explicit Load (std::uintptr_t key) noexcept;

        std::uintptr_t key;
    };

    explicit ProfileLoaderLink (SpatialAudioApiImpl& renderer);
    /** Waits for a callback running on the renderer; afterwards none can reach it. */
    ~ProfileLoaderLink();

    ProfileLoaderLink (const ProfileLoaderLink&) = delete;
    ProfileLoaderLink& operator= (const ProfileLoaderLink&) = delete;

    /** A user value for the callbacks of the load numbered `loadNumber`. */
    Load MakeLoad (std::uint64_t loadNumber);

    /** Runs `call` on the renderer that `user` names, with the number of the load it names, one call per renderer
        at a time; false when it names none (null, unknown, a load that has ended, or a destroyed renderer). */
    static bool CallRenderer (void* user, const std::function<bool (SpatialAudioApiImpl&, std::uint64_t)>& call);

private:
    std::shared_ptr<ProfileLoaderHandle> handle;
};
} // namespace spatial
