#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tessary
{
/** One profile of "ProfileArray" as the management screen acts on it. */
struct ProfileEntry
{
    juce::String name;
    juce::String imgId;
};

/** The profile behind selector item `selectedId` (array index + 1) of `profileArray`; none when the list is
    not an array or the id names no entry of it. */
std::optional<ProfileEntry> getProfileEntry (const juce::var& profileArray, int selectedId);

/** True for a name that is empty once blanks at both ends are removed: such a name is never sent. */
bool isBlankProfileName (const juce::String& name);
} // namespace tessary
