// The callbacks through which the profile library hands a user's profile to the renderer, and the start of a load.
#pragma once

#include "KavrelSpatial.h"
#include "renderer/api/ProfileLoaderLink.h"

#include <cstddef>
#include <cstdint>

namespace spatial
{
/** The profile library's loader thread calls these with the user value of one load (ProfileLoaderLink::Load).
    Each logs its call, then runs on the renderer with the load's number; false when the user value is null or
    names no live renderer, and when the renderer's operation fails (an allocation failure included: nothing
    escapes into the library). */

/** Loads the decrypted personal HRTF file at `path` (SetKavrelHRTF). The library reports the load failed when
    this answers false, so a file that gave usable sets answers true also when a load begun later has installed
    its sets already and those stay. */
bool loadHRTFCallback (const char* path, void* user);
/** Installs the headphone EQ of a headset id (EnableHpeq): true when the EQ runs, false also when a load begun
    later has switched it. The library ignores the answer of both EQ callbacks. */
bool loadHPEQCallback (std::size_t id, void* user);
/** Installs the preset EQ of an id (EnablePresetEq). */
bool loadPresetEqCallback (std::size_t id, void* user);

/** Starts the load numbered `loadNumber` in the profile library (getKavrelDataAsync) with the three callbacks
    above and a user value of the load's own from `link`. The host's status callback (may be null) gets every
    report as the library gives it; the user value lives until the final report, after which the library calls
    nothing of the load. An allocation failure propagates before anything has started. */
void StartProfileLoad (ProfileLoaderLink& link, std::uint64_t loadNumber, const char* sessionKey,
                       const char* language, bool force, SyncStatusCallback statusCallback, void* statusUser,
                       bool* cancel);
} // namespace spatial
