/*
 * Maintains the profile list in the application state and removes HRTF files that it no longer
 * names. setProfileArray rebuilds the list from the service's image entries, and the lookups read
 * the same three members back. A caller that wants old files removed has to collect their ids with
 * getProfileHrtfIds before setProfileArray replaces the list, and pass them to
 * deleteUnreferencedHrtfFiles afterwards.
 */
#include "flows/ProfileListHelpers.h"

#include "library/store/HrtfFileStore.h"
#include "state/StateLock.h"

namespace tessary
{
namespace
{
const juce::Identifier imgIdMember { "img_id" };
const juce::Identifier nameMember { "name" };
const juce::Identifier hrtfIdsMember { "hrtf_ids" };
} // namespace

bool isWelcomeOrWebView (int viewId)
{
    return viewId == ViewId::webPage;
}

bool hasAnyProfile (const juce::var& profileArray)
{
    const auto* profiles = profileArray.getArray();
    return profiles != nullptr && ! profiles->isEmpty();
}

void setProfileArray (juce::ValueTree appState, const juce::Array<juce::var>* imageInfo)
{
    // Null leaves the stored list as it is, whereas an empty array replaces it with an empty list.
    if (imageInfo == nullptr)
        return;

    juce::Array<juce::var> profiles;
    for (const auto& element : *imageInfo)
    {
        // Entries that are not objects are dropped, so positions in the stored list can differ
        // from those in `imageInfo`.
        if (! element.isObject())
            continue;

        juce::Array<juce::var> hrtfIds;
        if (const auto* ids = element[hrtfIdsMember].getArray())
            for (const auto& id : *ids)
                hrtfIds.add (id.toString());

        auto profile = new juce::DynamicObject();
        profile->setProperty (imgIdMember, element[imgIdMember].toString());
        profile->setProperty (nameMember, element[nameMember].toString());
        profile->setProperty (hrtfIdsMember, hrtfIds);
        profiles.add (juce::var (profile));
    }

    const ScopedStateLock lock;
    // A var shares its array by reference, so this also empties the list for anyone still holding
    // the old value. The new list was built from copies beforehand, so `imageInfo` may even be the
    // stored array itself.
    if (auto* old = appState[AppStateKeys::ProfileArray].getArray())
        old->clear();
    appState.setProperty (AppStateKeys::ProfileArray, profiles, nullptr);
}

juce::String getImgIdOfProfileName (juce::ValueTree appState, const juce::String& name)
{
    const ScopedStateLock lock;
    if (const auto* profiles = appState[AppStateKeys::ProfileArray].getArray())
        for (const auto& profile : *profiles)
            if (profile.isObject() && profile[nameMember].toString() == name)
                return profile[imgIdMember].toString();
    return {};
}

bool isImgIdInImageList (const juce::String& imgId, const juce::Array<juce::var>* imageList)
{
    // An entry without an image id reads as the empty text, so an empty `imgId` would match it;
    // hence the early refusal.
    if (imgId.isEmpty() || imageList == nullptr)
        return false;

    for (const auto& element : *imageList)
        if (element.isObject() && element[imgIdMember].toString() == imgId)
            return true;
    return false;
}

juce::StringArray getProfileHrtfIds (const juce::var& profileArray)
{
    juce::StringArray ids;
    if (const auto* profiles = profileArray.getArray())
        for (const auto& profile : *profiles)
            if (const auto* hrtfIds = profile.isObject() ? profile[hrtfIdsMember].getArray() : nullptr)
                for (const auto& id : *hrtfIds)
                    ids.addIfNotAlreadyThere (id.toString());
    return ids;
}

int deleteUnreferencedHrtfFiles (juce::ValueTree appState, const juce::StringArray& previousHrtfIds)
{
    juce::StringArray currentIds;
    {
        const ScopedStateLock lock;
        const auto* profiles = appState[AppStateKeys::ProfileArray].getArray();
        // With no profiles, every previous id would look unreferenced and its file would go, so an
        // empty or absent list deletes nothing.
        if (profiles == nullptr || profiles->isEmpty())
            return 0;
        // The ids are copied out so that the file work below runs without the state lock.
        currentIds = getProfileHrtfIds (appState[AppStateKeys::ProfileArray]);
    }

    int deleted = 0;
    for (const auto& id : previousHrtfIds)
    {
        // With previous ids a, b, c and only b still listed, a and c go on to the file checks. The
        // result counts files really deleted, so it can be lower than the number of ids dropped.
        if (currentIds.contains (id))
            continue;

        // Only a file that the profile library wrote for that id goes; anything else of that name stays.
        if (const auto file = library::getHrtfFilePath (id);
            file && library::fileHasSignature (*file, library::hrtfFileHeader) && file->deleteFile())
            ++deleted;
    }
    return deleted;
}
} // namespace tessary
