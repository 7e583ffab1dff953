/*
 * Moves the parts of a status-check reply into the state tree, one applier for each part. They
 * share a pattern: turn away a reply that is not an object, check the status, then write under the
 * state lock. Slow work stays outside the lock: release notes are downloaded before it is taken,
 * the internet probe runs without it, and HRTF files are deleted after it is released. No applier
 * needs the result of another.
 */
#include "flows/ReplyHandlers.h"

#include "core/JsonInput.h"
#include "flows/FlowHooks.h"
#include "flows/ProfileListHelpers.h"
#include "messages/InAppMessageQueue.h"
#include "parsers/ResourceFileParser.h"
#include "service/Downloads.h"
#include "service/ServiceReplies.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace tessary
{
namespace
{
using namespace AppStateKeys;

int getTopStatus (const juce::var& reply)
{
    return getReplyInt (reply, "status_code");
}

/** allowed - requested in 32-bit two's complement, as the service's counters are meant to be read. */
int difference (int allowed, int requested)
{
    // Unsigned subtraction wraps where signed overflow would be undefined. 5 allowed and 7
    // requested give -2, which is passed on and not raised to 0.
    return static_cast<int> (static_cast<std::uint32_t> (allowed) - static_cast<std::uint32_t> (requested));
}

/** The release notes of the five interface languages, read from the downloaded files. */
struct ReleaseNotes
{
    // The order is fixed: notes[i] belongs to languages[i], and applySoftwareUpdateInfo writes
    // indices 0 to 4 to the En, Ja, Es, De and Fr keys.
    static constexpr std::array<const char*, 5> languages { "en", "ja", "es", "de", "fr" };

    std::array<juce::String, 5> notes;
    juce::String date;
    juce::String version;
};

ReleaseNotes fetchReleaseNotes (const juce::var& urls)
{
    auto& parser = ResourceFileParser::getInstance();
    std::array<juce::String, 5> paths;
    std::atomic<double> progress { 0.0 }; // shared by the five downloads

    ReleaseNotes result;
    for (size_t i = 0; i < ReleaseNotes::languages.size(); ++i)
    {
        const std::atomic<bool> cancel { false };
        paths[i] = juce::String (downloadToTempFile (urls[ReleaseNotes::languages[i]].toString(), &progress, &cancel,
                                                     ".txt", {}));
        // A failed download leaves its path and its notes empty, and the loop goes on with the
        // next language.
        if (paths[i].isNotEmpty())
            result.notes[i] = parser.parseReleaseNotes (paths[i]);
    }

    // Date and version come from the first language whose file carries them.
    for (const auto& path : paths)
        if (path.isNotEmpty() && result.date.isEmpty())
            result.date = parser.parseReleaseDate (path);
    // Searched apart from the date, so the two may come from different files: with a date only in
    // en and a version only in ja, both are found.
    for (const auto& path : paths)
        if (path.isNotEmpty() && result.version.isEmpty())
            result.version = parser.parseReleaseVersion (path);

    // Read: the files have served their purpose. The clean-up command spares files this young.
    for (const auto& path : paths)
        if (path.isNotEmpty())
            juce::File (path).deleteFile();

    return result;
}
} // namespace

int applySoftwareUpdateInfo (juce::ValueTree appState, const juce::var& reply)
{
    if (! isReplyObject (reply))
        return ServiceResultCode::NoReply;

    const auto& part = reply["software_update_info"];
    // Without a usable part the keys keep their values, and the result is still Ok because a reply
    // did come.
    if (getTopStatus (reply) != 200 || ! part.isObject())
        return ServiceResultCode::Ok;

    if (! isSuccessPart (part))
    {
        // A part that reports failure clears the offer itself; the notes by language, the date and
        // the version number stay.
        const ScopedStateLock lock;
        for (const auto* key : { &SoftwareUpdateURL, &SoftwareUpdateMessage, &SoftwareUpdateReleaseNotes,
                                 &SoftwareUpdateRequired })
            appState.setProperty (*key, juce::String(), nullptr);
        return ServiceResultCode::Ok;
    }

    const auto downloadUrl = part["download_url"];
    const auto releaseNotes = part["release_notes"];
    const auto forceUpdate = part["force_update"];
    const auto message = part["message"];
    const auto& notesUrls = part["release_notes_urls"];
    const bool haveNotes = notesUrls.isObject();

    // Downloads and file reads happen before the lock; the writes below then form one uninterrupted sequence.
    const auto notes = haveNotes ? fetchReleaseNotes (notesUrls) : ReleaseNotes();
    {
        const ScopedStateLock lock;
        if (haveNotes)
        {
            appState.setProperty (SoftwareUpdateReleaseNotesEn, notes.notes[0], nullptr);
            appState.setProperty (SoftwareUpdateReleaseNotesJa, notes.notes[1], nullptr);
            appState.setProperty (SoftwareUpdateReleaseNotesEs, notes.notes[2], nullptr);
            appState.setProperty (SoftwareUpdateReleaseNotesDe, notes.notes[3], nullptr);
            appState.setProperty (SoftwareUpdateReleaseNotesFr, notes.notes[4], nullptr);
            appState.setProperty (SoftwareUpdateReleaseDate, notes.date, nullptr);
            appState.setProperty (SoftwareUpdateVersionNumber, notes.version, nullptr);
        }

        // The tree's value is tested after the writes above, so a version read from the files wins
        // and latest_release_version only fills a gap.
        if (appState[SoftwareUpdateVersionNumber].toString().isEmpty())
            appState.setProperty (SoftwareUpdateVersionNumber, part["latest_release_version"].toString(), nullptr);

        appState.setProperty (SoftwareUpdateURL, downloadUrl, nullptr);
        appState.setProperty (SoftwareUpdateRequired, forceUpdate, nullptr);
        appState.setProperty (SoftwareUpdateReleaseNotes, releaseNotes, nullptr);
        // Comes last, so a listener that reacts to the message finds the address, notes and
        // version already written.
        appState.setProperty (SoftwareUpdateMessage, message, nullptr);
    }

    if (haveNotes)
        requestTempFileCleanup();
    return ServiceResultCode::Ok;
}

int applyTessaryUpdateInfo (juce::ValueTree appState, const juce::var& reply)
{
    if (! isReplyObject (reply))
        return ServiceResultCode::NoReply;

    const auto& part = reply["tessary_update_info"];
    if (getTopStatus (reply) == 200 && part.isObject())
    {
        // Either condition suffices: status 200 with return code 4 empties the message, and so
        // does a status of 500 with whatever return code.
        const bool upToDate = getReplyInt (part, "status_code") != 200 || getReplyInt (part, "return_code") == 4;
        const ScopedStateLock lock;
        appState.setProperty (TessaryUpdateMessage, upToDate ? juce::var (juce::String()) : part["tessary_update_info"],
                              nullptr);
    }
    return ServiceResultCode::Ok;
}

int applyUserHrtfInfo (juce::ValueTree appState, const juce::var& reply)
{
    if (! isReplyObject (reply))
    {
        checkInternetConnection (appState);
        return ServiceResultCode::NoReply;
    }

    // Both outlive the locked block, so that the files can be deleted after the lock is released.
    juce::StringArray previousHrtfIds;
    bool profileListReplaced = false;
    {
        const ScopedStateLock lock;
        appState.setProperty (TEMP_NoInternetErrorMessage, juce::String(), nullptr);

        if (getTopStatus (reply) != 200)
            return ServiceResultCode::StatusNotOk;

        const auto& part = reply["user_hrtf_info"];
        if (! part.isObject())
            return ServiceResultCode::Ok;

        if (! isSuccessPart (part))
        {
            // Counters for a part that failed: 5 allowed less 0 requested leaves 5, while the
            // three pull counters all read -1. The current profile and the list stay.
            appState.setProperty (UserHRTFsAllowed, 5, nullptr);
            appState.setProperty (UserHRTFsRequested, 0, nullptr);
            appState.setProperty (UserHRTFsLeft, 5, nullptr);
            appState.setProperty (UserPullsAllowed, -1, nullptr);
            appState.setProperty (UserPullsRequested, -1, nullptr);
            appState.setProperty (UserPullsLeft, -1, nullptr);
            return ServiceResultCode::Ok;
        }

        const int hrtfAllowed = getReplyInt (part, "hrtf_allowed");
        const int hrtfRequested = getReplyInt (part, "hrtf_requested");
        const int pullAllowed = getReplyInt (part, "pull_allowed");
        const int pullRequested = getReplyInt (part, "pull_requested");
        appState.setProperty (UserHRTFsAllowed, hrtfAllowed, nullptr);
        appState.setProperty (UserHRTFsRequested, hrtfRequested, nullptr);
        appState.setProperty (UserHRTFsLeft, difference (hrtfAllowed, hrtfRequested), nullptr);
        appState.setProperty (UserPullsAllowed, pullAllowed, nullptr);
        appState.setProperty (UserPullsRequested, pullRequested, nullptr);
        appState.setProperty (UserPullsLeft, difference (pullAllowed, pullRequested), nullptr);

        // Must be read before the selection below replaces it; the check for a deleted profile is
        // about the one selected until now.
        const auto previousImgId = appState[CurrentHRTFImageID].toString();

        if (const auto& selection = part["hrtf_selection_info"]; selection.isObject())
        {
            // An index that toCheckedInt rejects is stored as void, not as a number that could
            // pick a profile.
            const auto index = toCheckedInt (selection["image_info_index"]);
            appState.setProperty (CurrentHRTFIndexProfiles, index.has_value() ? juce::var (*index) : juce::var(),
                                  nullptr);
            appState.setProperty (CurrentHRTFImageID, selection["img_id"], nullptr);
            appState.setProperty (CurrentHRTFTessaryID, selection["tessary_id"], nullptr);
            appState.setProperty (CurrentHRTFID, selection["hrtf_id"], nullptr);
        }

        const auto& profileInfo = part["profile_info"];
        if (const auto* imageInfo = profileInfo.isObject() ? profileInfo["image_info"].getArray() : nullptr)
        {
            // Read back from the tree, so a reply without hrtf_selection_info uses the index held
            // before. With 3 entries only 0 to 2 can set the name; -1 or 3 leaves it.
            const int index = toCheckedInt (appState[CurrentHRTFIndexProfiles]).value_or (-1);
            if (index >= 0 && index < imageInfo->size() && (*imageInfo)[index].isObject())
                appState.setProperty (CurrentHRTFName, (*imageInfo)[index]["name"].toString(), nullptr);

            // Written twice so that every reply that finds the profile gone notifies, even when it already was.
            const bool deleted = previousImgId.isNotEmpty() && ! isImgIdInImageList (previousImgId, imageInfo);
            // ValueTree notifies listeners only when a value changes, so true must be preceded by
            // false; with nothing deleted, the second write is silent.
            appState.setProperty (TEMP_SelectedProfileDeleted, false, nullptr);
            appState.setProperty (TEMP_SelectedProfileDeleted, deleted, nullptr);

            // Has to come before setProfileArray, which empties the old array in place; afterwards
            // the old ids would be lost.
            previousHrtfIds = getProfileHrtfIds (appState[ProfileArray]);
            setProfileArray (appState, imageInfo);
            profileListReplaced = true;
        }
    }

    if (profileListReplaced)
        deleteUnreferencedHrtfFiles (appState, previousHrtfIds);
    return ServiceResultCode::Ok;
}

void applyInAppMessagesInfo (juce::ValueTree appState, const juce::var& reply)
{
    if (! isReplyObject (reply))
        return;

    auto& queue = InAppMessageQueue::getInstance();
    const ScopedStateLock lock;
    // Cleared before the part is examined, so a reply object whose part is missing or failed
    // leaves the queue empty.
    queue.clear (appState);

    const auto& part = reply["in_app_messages_fetch_info"];
    if (isSuccessPart (part))
        if (const auto* messages = part["in_app_messages"].getArray())
            for (const auto& message : *messages)
                if (auto* object = message.getDynamicObject())
                    queue.addFromJson (appState, object);

    // Written after the queue is filled, so a listener finds the counted messages in it.
    appState.setProperty (TEMP_inAppMessageQueued, queue.size(), nullptr);
}
} // namespace tessary
