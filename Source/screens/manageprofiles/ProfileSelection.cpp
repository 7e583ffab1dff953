/*
 * Looks up a profile by its selector item id and tests names for blanks, from the arguments alone.
 */
#include "screens/manageprofiles/ProfileSelection.h"

namespace tessary
{
std::optional<ProfileEntry> getProfileEntry (const juce::var& profileArray, int selectedId)
{
    const auto* profiles = profileArray.getArray();
    // Id 1 gives index 0; id 0, a ComboBox's "nothing selected", gives -1 and so no entry.
    const int index = selectedId - 1;

    if (profiles == nullptr || index < 0 || index >= profiles->size())
        return std::nullopt;

    const auto& profile = profiles->getReference (index);
    return ProfileEntry { profile["name"].toString(), profile["img_id"].toString() };
}

bool isBlankProfileName (const juce::String& name)
{
    return name.trim().isEmpty();
}
} // namespace tessary
