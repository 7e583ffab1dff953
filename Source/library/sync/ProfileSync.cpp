#include "library/sync/ProfileSync.h"

#include "core/JsonInput.h"
#include "library/queries/ErrorLog.h"
#include "library/requests/LibraryRequests.h"
#include "library/session/SessionFile.h"
#include "library/store/HrtfFileStore.h"
#include "library/sync/PullTurn.h"
#include "service/Downloads.h"
#include "service/HttpStream.h"
#include "service/ServiceTimeouts.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace tessary::library
{
namespace
{
constexpr int downloadAttempts = 5;
constexpr int fallbackAttempts = 5;

std::atomic<bool> stoppingAllSyncs { false };

// Never destroyed: a synchronisation may still run on a worker while the process ends.
struct StatusCheckTimes
{
    std::mutex lock;
    std::map<juce::String, std::int64_t> times;
};

StatusCheckTimes& getStatusCheckTimes()
{
    static auto* const kept = new StatusCheckTimes();
    return *kept;
}

std::int64_t getTimeSeconds()
{
    return (std::int64_t) std::chrono::duration_cast<std::chrono::seconds> (
               std::chrono::system_clock::now().time_since_epoch()).count();
}

// The fallback fetch: a second plain GET that keeps the body only when it is complete, non-empty, not too large
// and came with a success status, so that no partial file or error page is ever stored as an HRTF. A cancel ends
// it as it ends the first download.
bool fetchCompleteBody (const juce::String& address, const CancelCheck& cancelled, juce::MemoryBlock& body)
{
    for (int attempt = 0; attempt < fallbackAttempts && ! cancelled(); ++attempt)
    {
        HttpStream::Options options;
        options.connectTimeoutMs = getRequestTimeoutMs();
        options.inactivityTimeoutMs = getRequestTimeoutMs();
        options.cancelRequested = cancelled;
        options.maxBodyBytes = maximumHrtfBytes;
        HttpStream stream (toHttpsAddress (address).toStdString(), options);

        juce::MemoryBlock received;
        const bool complete = stream.open() && stream.readAll (received) && stream.getStatusCode() / 100 == 2
                              && received.getSize() > 0
                              && (stream.getTotalLength() < 0 || stream.getTotalLength() == (std::int64_t) received.getSize());

        if (complete)
        {
            body = std::move (received);
            return true;
        }

        if (stream.isTooLarge())
            return false;

        for (auto pause = std::chrono::milliseconds (getRetryPauseMs()); pause.count() > 0 && ! cancelled();
             pause -= cancelPollInterval)
            std::this_thread::sleep_for (std::min (pause, cancelPollInterval));
    }

    return false;
}

/** One call of the synchronisation: its arguments, its progress and the session values it changes. */
class SyncCall
{
public:
    explicit SyncCall (const SyncArguments& a) : args (a) {}

    SessionResult run()
    {
        reportStage (SyncStageStarted);

        try
        {
            deleteStaleTemporaryFiles();

            root = loadSessionFile (getProgramDataFilePath (sessionFileName));
            key = args.sessionKey;

            // The whole key, as stored: the result record holds only its first 63 bytes.
            if (getStoredSessionCount (root) > 0)
                key = getFirstStoredSessionKey (root);

            result = makeSessionResult (SyncResultNone, key);
            session = getSession (root, key);

            if (key.trim().isEmpty() || getSessionUrl (session).isEmpty())
                runOnboarding();
            else
                runExistingSession();
        }
        catch (...)
        {
            failAfterException();
        }

        reportStage (SyncStageFinished);
        return result;
    }

private:
    bool cancelRequested() const
    {
        return std::atomic_ref<bool> (*args.cancel).load() || stoppingAllSyncs.load();
    }

    CancelCheck cancelCheck() const
    {
        return [this] { return cancelRequested(); };
    }

    // Memory, a thread or the file system gave out: the step that was running decides the code, as if it had
    // failed in its own way. Nothing here may throw again.
    void failAfterException() noexcept
    {
        result.code = failureCodeOfStep;

        if (! onboarding)
        {
            try
            {
                writeErrorLog (juce::String (failureCodeOfStep));
            }
            catch (...)
            {
            }
        }
    }

    // Saves this call's changes; without the session-file lock nothing is written, and the call fails.
    bool saveOrFail()
    {
        if (saveChanges())
            return true;

        fail (SyncResultStoreFailed);
        return false;
    }

    void reportStage (int stage) { std::atomic_ref<int> (*args.stage).store (stage); }

    void takeRequestRef (const juce::String& execId)
    {
        copyRequestRef (execId, result.requestRef, sizeof (result.requestRef));
    }

    void fail (int code)
    {
        result.code = code;
        writeErrorLog (juce::String (code));
    }

    void runOnboarding()
    {
        onboarding = true;
        reportStage (SyncStageOnboarding);
        const auto reply = sendOnboardingRequest (key, args.language, cancelCheck());
        takeRequestRef (reply.exec_id);

        if (reply.exec_id.isEmpty())
        {
            result.code = SyncResultNoResponse;
            return;
        }

        const auto newKey = reply.session_url_info.onboard_session_id;

        if (newKey.isEmpty())
        {
            result.code = SyncResultServiceError;
            return;
        }

        copyUtf8Field (newKey, result.sessionKey, sizeof (result.sessionKey));
        failureCodeOfStep = SyncResultStoreFailed;

        // The new key goes back to the caller either way; only a recorded one counts as started.
        const auto saved = modifySessionFile ([&] (juce::var& fresh) { setStoredSessionUrl (fresh, newKey, "redacted_0"); });
        result.code = saved.has_value() ? SyncResultOnboardingStarted : SyncResultStoreFailed;
    }

    void runExistingSession()
    {
        callEqCallback (args.hpeqCb, sessionKeys::currentHpeqId);
        callEqCallback (args.presetEqCb, sessionKeys::currentPresetEqId);

        tessaryId = getSessionString (session, sessionKeys::currentTessaryId);
        hrtfId = getSessionString (session, sessionKeys::currentHrtfId);
        imgId = getSessionString (session, sessionKeys::currentImgId);
        imageInfoIndex = getSessionInt (session, sessionKeys::imageInfoIndex, -1);

        if (getTimeSeconds() - getLastStatusCheckTime (key) >= 1 && ! runStatusCheck())
            return;

        const auto file = getHrtfFilePath (hrtfId);
        const bool hrtfIdEmpty = hrtfId.isEmpty();
        const bool exists = file.has_value() && file->existsAsFile();
        const bool valid = file.has_value() && fileHasSignature (*file, hrtfFileHeader);

        const bool pullNeeded = (args.force && updateAvailable) || hrtfIdEmpty || ! exists || ! valid;

        if (pullNeeded && ! bringHrtfFile (hrtfIdEmpty, ! exists, ! valid))
            return;

        handOver();
    }

    // Pulls this call's HRTF file, or waits for the pull another call of the process runs and takes what it
    // stored. A pull that brought another file, that gave no answer of its own, or that failed for another
    // session settles nothing for this call: it then takes a turn of its own. True when the file is stored;
    // otherwise the result is set.
    bool bringHrtfFile (bool hrtfIdEmpty, bool fileMissing, bool fileInvalid)
    {
        for (;;)
        {
            // Given back, with what the pull brought, on every way out of the pull, exceptions included.
            PullTurn turn;

            if (turn.isHeld())
            {
                const auto outcome = runPull (hrtfIdEmpty, fileMissing, fileInvalid);
                const bool stored = outcome.code == SyncResultOk;

                // A pull that its own call's cancel ended answers nothing for the calls that wait for it.
                turn.finish (stored || ! cancelRequested() ? outcome : PullOutcome {});
                return stored;
            }

            reportStage (SyncStagePull);
            const auto outcome = turn.waitForRunningPull (cancelCheck());

            // Cancelled while it waited, the call ends as one cancelled in its own pull request would.
            if (! outcome.has_value())
            {
                fail (SyncResultNoResponse);
                return false;
            }

            if (outcome->code == SyncResultOk && outcome->hrtfId == hrtfId)
                return true;

            if (! sharesFailure (*outcome))
                continue;

            // The pull failed for this call's session and file, or before a reply named one: this call shares
            // its answer, which the pull has written to the error file.
            result.code = outcome->code;
            return false;
        }
    }

    // A stored file serves every call that needs it, whichever session pulled it, as it would serve a call
    // that began just after the pull. A failure belongs to the session it happened for, which the service
    // answers on its own: a call of another session asks for itself.
    bool sharesFailure (const PullOutcome& outcome) const
    {
        const bool forThisFile = outcome.hrtfId.isEmpty() || outcome.hrtfId == hrtfId;
        return outcome.code != SyncResultOk && outcome.code != SyncResultNone && forThisFile
               && outcome.sessionKey == key;
    }

    void callEqCallback (EqIdCallback callback, const juce::Identifier& name)
    {
        const auto text = getSessionString (session, name);

        if (callback != nullptr && args.user != nullptr && text.isNotEmpty())
            callback (parseStoredEqId (text), args.user);
    }

    // Records a session value in this call's copy and in the list written by the next save.
    void setValue (const juce::Identifier& name, const juce::var& value)
    {
        if (session != nullptr)
            session->setProperty (name, value);

        changes.set (name, value);
    }

    // Saves this call's changes into the file as it is now, so that what other writers saved meanwhile stays.
    // False when the session-file lock could not be had: nothing was written.
    bool saveChanges()
    {
        return modifySessionFile ([&] (juce::var& fresh)
        {
            auto* stored = getSession (fresh, key);

            if (stored == nullptr)
            {
                // Another writer lost our session meanwhile: put back this call's whole copy of it.
                if (session != nullptr)
                {
                    if (fresh.isVoid())
                        fresh = juce::var (new juce::DynamicObject());

                    if (auto* object = fresh.getDynamicObject())
                        object->setProperty (key, juce::var (session).clone());
                }

                return;
            }

            for (const auto& change : changes)
                stored->setProperty (change.name, change.value);
        }).has_value();
    }

    bool runStatusCheck()
    {
        reportStage (SyncStageStatusCheck);
        const auto reply = sendStatusCheck (key, tessaryId, hrtfId, imgId, cancelCheck());
        takeRequestRef (reply.exec_id);

        if (reply.exec_id.isEmpty())
        {
            fail (SyncResultNoResponse);
            return false;
        }

        const auto& update = reply.tessary_update_info;
        updateAvailable = (update.status_code == 200 && (update.return_code == 1 || update.return_code == 3))
                          || (update.status_code == 403 && update.return_code == 2);
        checkStatus = update.status_code;
        checkReturnCode = update.return_code;

        const auto& software = reply.software_update_info;
        const bool softwareOk = software.status_code == 200 && software.return_code == 1;
        setValue (sessionKeys::downloadUrl, softwareOk ? software.download_url : juce::String());
        setValue (sessionKeys::latestReleaseVersion, softwareOk ? software.latest_release_version : juce::String());
        setValue (sessionKeys::releaseNotes, softwareOk ? software.release_notes : juce::String());

        const auto& user = reply.user_hrtf_info;

        if (reply.status_code != 200 || user.status_code != 200)
        {
            fail (reply.status_code == 401 ? SyncResultUnauthorised
                  : user.status_code != 200 ? SyncResultRefused
                                            : SyncResultServiceError);
            return false;
        }

        const auto& selection = user.hrtf_selection_info;

        if (selection.image_info_index != imageInfoIndex)
        {
            imageInfoIndex = selection.image_info_index;
            setValue (sessionKeys::imageInfoIndex, imageInfoIndex);
        }

        if (selection.hrtf_id.isNotEmpty() && selection.hrtf_id != hrtfId)
            takeIds (selection.tessary_id, selection.hrtf_id, selection.img_id);

        if (user.hrtf_on_file_info.hrtf_id.isEmpty() || user.hrtf_on_file_info.hrtf_id != hrtfId)
            profileChanged = true;

        if (! user.profile_info.empty())
        {
            juce::Array<juce::var> images;

            for (const auto& image : user.profile_info)
            {
                auto object = juce::var (new juce::DynamicObject());
                object.getDynamicObject()->setProperty ("img_id", image.img_id);
                object.getDynamicObject()->setProperty ("name", image.name);
                images.add (object);
            }

            setValue (sessionKeys::profileInfoImageInfo, images);
        }

        if (! saveOrFail())
            return false;

        setLastStatusCheckTime (key);
        return true;
    }

    void takeIds (const juce::String& newTessaryId, const juce::String& newHrtfId, const juce::String& newImgId)
    {
        tessaryId = newTessaryId;
        hrtfId = newHrtfId;
        imgId = newImgId;
        setValue (sessionKeys::currentTessaryId, tessaryId);
        setValue (sessionKeys::currentHrtfId, hrtfId);
        setValue (sessionKeys::currentImgId, imgId);
    }

    // Code Ok when the file of the HRTF id it names is stored; otherwise the result and the error file are set.
    PullOutcome runPull (bool hrtfIdEmpty, bool fileMissing, bool fileInvalid)
    {
        const auto reason = makePullReason (checkStatus, checkReturnCode, args.force, updateAvailable, hrtfIdEmpty,
                                            fileMissing, fileInvalid);

        reportStage (SyncStagePull);
        const auto reply = sendPullRequest (key, juce::String (reason), cancelCheck());
        takeRequestRef (reply.exec_id);

        if (reply.exec_id.isEmpty())
            return failPull (SyncResultNoResponse, {});

        const auto index = reply.hrtf_selection_info.urls_index;
        const bool usable = reply.status_code == 200 && ! reply.urls.empty() && index >= 0
                            && (size_t) index < reply.urls.size();

        if (! usable)
            return failPull (pullRefusalCode (reply), {});

        const auto& entry = reply.urls[(size_t) index];

        // An address the downloader must not follow is a reply the library cannot use.
        if (! isAllowedServiceAddress (entry.hrtf_url))
            return failPull (SyncResultServiceError, entry.hrtf_id);

        if (entry.hrtf_id != hrtfId)
            profileChanged = true;

        takeIds (entry.tessary_id, entry.hrtf_id, entry.img_id);

        if (! saveOrFail())
            return { result.code, hrtfId, key };

        reportStage (SyncStageDownload);
        failureCodeOfStep = SyncResultDownloadFailed;
        auto download = downloadToMemory (entry.hrtf_url, &progress, args.totalBytes, args.remainingBytes,
                                          cancelCheck(), downloadAttempts, getRequestTimeoutMs(), maximumHrtfBytes);
        auto block = std::move (download.data);
        const auto received = (std::int64_t) block.getSize();

        const bool complete = received > 0 && received == download.totalLength;

        if (! complete && ! fetchCompleteBody (entry.hrtf_url, cancelCheck(), block))
        {
            result.code = SyncResultDownloadFailed;
            writeErrorLog ("7 " + juce::String (received) + " " + juce::String (download.totalLength));
            return { result.code, hrtfId, key };
        }

        failureCodeOfStep = SyncResultStoreFailed;
        const auto file = getHrtfFilePath (hrtfId);

        if (! file.has_value() || ! storeHrtfFile (*file, std::move (block)))
            return failPull (SyncResultStoreFailed, hrtfId);

        return { SyncResultOk, hrtfId, key };
    }

    PullOutcome failPull (int code, const juce::String& fetchedHrtfId)
    {
        fail (code);
        return { code, fetchedHrtfId, key };
    }

    static int pullRefusalCode (const PullReply& reply)
    {
        const auto status = reply.status_code;
        const auto code = reply.return_code;

        if ((status == 401 && code == 1) || (status == 403 && code == 2))
            return SyncResultRefused;

        if (status == 500 && code == 2)
            return SyncResultServerError;

        if (status == 401 && code == 7)
            return SyncResultNoProfile;

        return SyncResultServiceError;
    }

    void handOver()
    {
        failureCodeOfStep = SyncResultLoadFailed;
        const auto file = getHrtfFilePath (hrtfId);
        const auto copy = file.has_value() ? makeHrtfTempCopy (*file) : HrtfTempCopy {};

        if (! copy.written)
        {
            fail (SyncResultLoadFailed);
            return;
        }

        bool loaded = true;

        if (args.hrtfCb != nullptr && args.user != nullptr && (profileChanged || ! getTessaryEnable()))
            loaded = args.hrtfCb (copy.path.getFullPathName().toRawUTF8(), args.user);

        copy.path.deleteFile();

        if (! saveOrFail())
            return;

        if (profileChanged)
            sendHrtfOnFileReport (key, hrtfId, imgId, tessaryId, cancelCheck());

        if (loaded)
        {
            deleteErrorLog();
            result.code = SyncResultOk;
        }
        else
        {
            fail (SyncResultLoadFailed);
        }
    }

    const SyncArguments& args;
    SessionResult result {};
    juce::var root;
    juce::DynamicObject* session = nullptr;
    juce::NamedValueSet changes;
    juce::String key, tessaryId, hrtfId, imgId;
    int imageInfoIndex = -1;
    std::int32_t checkStatus = 0, checkReturnCode = 0;
    bool profileChanged = false, updateAvailable = false, onboarding = false;
    int failureCodeOfStep = SyncResultNoResponse;
    double progress = 0.0;
};
} // namespace

SessionResult runProfileSync (const SyncArguments& arguments)
{
    return SyncCall (arguments).run();
}

void stopAllSyncs() noexcept
{
    stoppingAllSyncs.store (true);
}

void deleteStaleTemporaryFiles (std::chrono::milliseconds gracePeriod)
{
    const auto folder = getProgramDataFilePath ({});
    const auto cutoff = juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds ((juce::int64) gracePeriod.count());

    // "temp_*" are downloads and decrypted copies; ".*.part*" are whole-file writes that a crash interrupted.
    for (const auto* pattern : { "temp_*", ".*.part*" })
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, pattern, juce::File::findFiles))
            if (entry.getModificationTime() <= cutoff)
                entry.getFile().deleteFile();
}

std::int32_t makePullReason (std::int32_t status, std::int32_t returnCode, bool force, bool updateAvailable,
                             bool hrtfIdEmpty, bool fileMissing, bool fileInvalid)
{
    // Unsigned arithmetic wraps modulo 2^32 by definition; the conversion back gives the two's-complement value.
    const auto sum = (std::uint32_t) status * 10000000u + (std::uint32_t) returnCode * 100000u
                     + (force ? 10000u : 0u) + (updateAvailable ? 1000u : 0u) + (hrtfIdEmpty ? 100u : 0u)
                     + (fileMissing ? 10u : 0u) + (fileInvalid ? 1u : 0u);
    return (std::int32_t) sum;
}

void copyRequestRef (const juce::String& execId, char* destination, size_t capacity)
{
    const auto length = execId.length();
    const auto reference = execId.substring (0, 4) + execId.substring (juce::jmax (0, length - 4));
    copyUtf8Field (length == 0 ? juce::String() : reference, destination, capacity);
}

std::int64_t getLastStatusCheckTime (const juce::String& sessionKey)
{
    auto& store = getStatusCheckTimes();
    const std::lock_guard<std::mutex> guard (store.lock);
    const auto& times = store.times;
    const auto found = times.find (sessionKey);
    return found == times.end() ? 0 : found->second;
}

void setLastStatusCheckTime (const juce::String& sessionKey)
{
    setLastStatusCheckTime (sessionKey, getTimeSeconds());
}

void setLastStatusCheckTime (const juce::String& sessionKey, std::int64_t seconds)
{
    auto& store = getStatusCheckTimes();
    const std::lock_guard<std::mutex> guard (store.lock);
    store.times[sessionKey] = seconds;
}

void clearStatusCheckTimes()
{
    auto& store = getStatusCheckTimes();
    const std::lock_guard<std::mutex> guard (store.lock);
    store.times.clear();
}

size_t parseStoredEqId (const juce::String& text)
{
    return (size_t) toCheckedInt64 (text).value_or (0);
}
} // namespace tessary::library
