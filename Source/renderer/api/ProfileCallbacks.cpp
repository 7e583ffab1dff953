#include "renderer/api/ProfileCallbacks.h"

#include "KavrelSpatial.h"
#include "renderer/api/ProfileLoaderLink.h"
#include "renderer/api/SpatialAudioApiImpl.h"

#include <exception>

namespace spatial
{
namespace
{
bool RunOnRenderer (const char* message, void* user, const std::function<bool (SpatialAudioApiImpl&)>& call)
{
    logText (message, "KR");
    if (user == nullptr)
        return false;
    try
    {
        return ProfileLoaderLink::CallRenderer (user, call);
    }
    catch (const std::exception&)
    {
        return false;
    }
}
} // namespace

bool loadHRTFCallback (const char* path, void* user)
{
    return RunOnRenderer ("Calling loadHRTFCallback", user,
                          [path] (SpatialAudioApiImpl& renderer) { return renderer.SetKavrelHRTF (path); });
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
