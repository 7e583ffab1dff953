#include "renderer/api/ProfileCallbacks.h"

#include "renderer/api/SpatialAudioApiImpl.h"

#include <exception>
#include <memory>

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

bool RunOnRenderer (const char* message, void* user,
                    const std::function<bool (SpatialAudioApiImpl&, std::uint64_t)>& call)
{
    return RunForUser (message, user, [user, &call] { return ProfileLoaderLink::CallRenderer (user, call); });
}

/** A load between its start and its final report: the profile library holds it as the status callback's user. */
struct LoadInFlight
{
    ProfileLoaderLink::Load load;
    SyncStatusCallback statusCallback;
    void* statusUser;
};

void ReportLoadStatus (int stage, const SessionResult* result, std::int64_t totalBytes, std::int64_t remainingBytes,
                       void* user)
{
    const auto* const inFlight = static_cast<const LoadInFlight*> (user);
    if (inFlight->statusCallback != nullptr)
        inFlight->statusCallback (stage, result, totalBytes, remainingBytes, inFlight->statusUser);

    // Progress reports carry no result. The final one is the library's last call of this load: the load's user
    // value ends with it.
    if (stage == SyncStageFinished && result != nullptr && result->code != SyncResultNone)
    {
        const std::unique_ptr<const LoadInFlight> ended (inFlight);
    }
}
} // namespace

bool loadHRTFCallback (const char* path, void* user)
{
    // The file is read before the renderer is reached: a file that keeps the SOFA library busy then holds up
    // neither another callback on the renderer nor the renderer's destruction.
    return RunForUser ("Calling loadHRTFCallback", user, [path, user] {
        const auto file = ReadPersonalHrtf (path);
        return ProfileLoaderLink::CallRenderer (user, [&file] (SpatialAudioApiImpl& renderer, std::uint64_t load) {
            return renderer.SetKavrelHRTF (file, load);
        });
    });
}

bool loadHPEQCallback (std::size_t id, void* user)
{
    return RunOnRenderer ("Calling loadHPEQCallback", user, [id] (SpatialAudioApiImpl& renderer, std::uint64_t load) {
        return renderer.EnableHpeq (id, load);
    });
}

bool loadPresetEqCallback (std::size_t id, void* user)
{
    return RunOnRenderer ("Calling loadPresetEqCallback", user,
                          [id] (SpatialAudioApiImpl& renderer, std::uint64_t load) {
                              return renderer.EnablePresetEq (id, load);
                          });
}

void StartProfileLoad (ProfileLoaderLink& link, std::uint64_t loadNumber, const char* sessionKey,
                       const char* language, bool force, SyncStatusCallback statusCallback, void* statusUser,
                       bool* cancel)
{
    auto inFlight = std::make_unique<LoadInFlight> (LoadInFlight { link.MakeLoad (loadNumber), statusCallback,
                                                                   statusUser });
    void* const user = inFlight->load.GetUserValue();
    // From here the library owns the record: it gives exactly one final report, also when it cannot start.
    getKavrelDataAsync (sessionKey, language, force, loadHRTFCallback, loadHPEQCallback, loadPresetEqCallback, user,
                        ReportLoadStatus, inFlight.release(), cancel);
}
} // namespace spatial
