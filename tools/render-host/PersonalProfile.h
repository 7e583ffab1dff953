// Loads a session's personal profile into a renderer the way a game's plugin does: slot 31, then the switch.
#pragma once

#include "RenderHostOptions.h"
#include "renderer/api/SpatialAudioApi.h"

#include "platform/system/DynamicLibrary.h"

#include <string>

namespace renderhost
{
/** Stores the EQ choices of the options in the session (as the desktop application does), loads the session's
    profile through the renderer (once more when that load only opened the onboarding session), waits for the
    library to finish and switches the personal HRTF on. False, with `error` a sentence for the user, when the
    personal HRTF could not be switched on. Progress lines go to the standard error unless the options ask
    for quiet. */
bool LoadPersonalProfile (const tessary::platform::DynamicLibrary& module, spatial::SpatialAudioApi& api,
                          const RenderHostOptions& options, std::string& error);
} // namespace renderhost
