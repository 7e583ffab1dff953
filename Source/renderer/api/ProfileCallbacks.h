// The three callbacks through which the profile library hands a user's profile to the renderer.
#pragma once

#include <cstddef>

namespace spatial
{
/** The profile library's loader thread calls these with the user value of the renderer's ProfileLoaderLink.
    Each logs its call, then runs on the renderer; false when the user value is null or names no live renderer,
    and when the renderer's operation fails (an allocation failure included: nothing escapes into the library). */

/** Loads the decrypted personal HRTF file at `path` (SetKavrelHRTF). */
bool loadHRTFCallback (const char* path, void* user);
/** Installs the headphone EQ of a headset id (EnableHpeq). */
bool loadHPEQCallback (std::size_t id, void* user);
/** Installs the preset EQ of an id (EnablePresetEq). */
bool loadPresetEqCallback (std::size_t id, void* user);
} // namespace spatial
