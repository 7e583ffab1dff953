/*
 * Switches a renderer to a session's personal profile. The EQ choices are stored first, then the
 * profile is loaded and waited for, and a load that merely opened an onboarding session is
 * followed by a second round of both steps. The load reports through a callback, whose result code
 * steers that retry and ends up in the error text.
 */
#include "PersonalProfile.h"

#include <iostream>
#include <mutex>

namespace renderhost
{
namespace
{
// A profile download may take minutes on a slow line; the library's own time-outs end it before this.
constexpr int kLoadWaitMs = 15 * 60 * 1000;

using WaitUntilIdle = bool (*) (int);
using SaveEqId = void (*) (std::size_t);

/** The result code of the last load that finished. */
struct LoadResult
{
    // Guards the code between the status callback and the read in RunLoad.
    std::mutex lock;
    int code = SyncResultNone;

    static void OnStatus (int stage, const SessionResult* result, std::int64_t, std::int64_t, void* user)
    {
        // Progress stages are ignored, so the code stays SyncResultNone until a load has finished
        // with a result.
        if (stage != SyncStageFinished || result == nullptr)
            return;
        auto& self = *static_cast<LoadResult*> (user);
        const std::lock_guard guard (self.lock);
        self.code = result->code;
    }
};

int RunLoad (spatial::SpatialAudioApi& api, const RenderHostOptions& options, WaitUntilIdle waitUntilIdle)
{
    LoadResult result;
    api.LoadKavrelData (options.sessionKey.c_str(), options.language.c_str(), false, LoadResult::OnStatus, &result,
                        nullptr);
    // The callback writes to the local result through its pointer, so the wait has to come before
    // the code is read and the function returns.
    waitUntilIdle (kLoadWaitMs);
    const std::lock_guard guard (result.lock);
    return result.code;
}
} // namespace

bool LoadPersonalProfile (const tessary::platform::DynamicLibrary& module, spatial::SpatialAudioApi& api,
                          const RenderHostOptions& options, std::string& error)
{
    // All three functions are looked up before anything is stored or loaded, so a module without
    // them is left untouched. The casts require the aliases to match the exported signatures.
    const auto waitUntilIdle = reinterpret_cast<WaitUntilIdle> (module.getFunction ("kavrelWaitUntilIdle"));
    const auto saveHpeq = reinterpret_cast<SaveEqId> (module.getFunction ("saveCurrHpeqId"));
    const auto savePresetEq = reinterpret_cast<SaveEqId> (module.getFunction ("saveCurrPresetEqId"));
    if (waitUntilIdle == nullptr || saveHpeq == nullptr || savePresetEq == nullptr)
    {
        error = "the renderer module lacks the profile library's functions";
        return false;
    }

    // The library keeps the choices in the first stored session, which exists only once a session was onboarded.
    const auto storeEqChoices = [&] {
        // An option that was not given leaves the stored choice as it is.
        if (options.hpeqId)
            saveHpeq (static_cast<std::size_t> (*options.hpeqId));
        if (options.presetEqId)
            savePresetEq (static_cast<std::size_t> (*options.presetEqId));
    };

    storeEqChoices();
    auto code = RunLoad (api, options, waitUntilIdle);
    if (code == SyncResultOnboardingStarted)
    {
        if (! options.quiet)
            std::cerr << "a new onboarding session was opened for " << options.sessionKey << "; loading again\n";
        // The first attempt may have had no session to write to, so the choices are stored again
        // before the second load.
        storeEqChoices();
        code = RunLoad (api, options, waitUntilIdle);
    }

    // The switch itself decides success; the load's code only explains a failure.
    if (! api.EnablePersonalHrtf (true, 0))
    {
        error = "the personal profile of session " + options.sessionKey + " could not be loaded (result code "
              + std::to_string (code) + ")";
        return false;
    }
    if (! options.quiet)
        std::cerr << "rendering with the personal profile of session " << options.sessionKey << "\n";
    return true;
}
} // namespace renderhost
