#include "renderer/api/ProfileCallbacks.h"

#include "KavrelSpatial.h"
#include "renderer/api/ProfileLoaderLink.h"
#include "renderer/api/SpatialAudioApiImpl.h"

#include <exception>

namespace spatial
{
namespace
{
/** Logs the call, then runs `work` for a user value that is not null; false when it throws. */
template <typename Work>
bool RunForUser (const char* message, void* user, Work&& work)
{
    logText (message, "KR");
    if (user == nullptr)
        return false;
    try
    {
        return work();
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool RunOnRenderer (const char* message, void* user, const std::function<bool (SpatialAudioApiImpl&)>& call)
{
    return RunForUser (message, user, [user, &call] { return ProfileLoaderLink::CallRenderer (user, call); });
}
} // namespace

bool loadHRTFCallback (const char* path, void* user)
{
    // The file is read before the renderer is reached: a file that keeps the SOFA library busy then holds up
    // neither another callback on the renderer nor the renderer's destruction.
    return RunForUser ("Calling loadHRTFCallback", user, [path, user] {
        const auto load = ReadPersonalHrtf (path);
        return ProfileLoaderLink::CallRenderer (
            user, [&load] (SpatialAudioApiImpl& renderer) { return renderer.SetKavrelHRTF (load); });
    });
}

bool loadHPEQCallback (std::size_t id, void* user)
{
    return RunOnRenderer ("Calling loadHPEQCallback", user,
                          [id] (SpatialAudioApiImpl& renderer) { return renderer.EnableHpeq (id); });
}

bool loadPresetEqCallback (std::size_t id, void* user)
{
    return RunOnRenderer ("Calling loadPresetEqCallback", user,
                          [id] (SpatialAudioApiImpl& renderer) { return renderer.EnablePresetEq (id); });
}
} // namespace spatial
