// The profile synchronisation behind getKavrelData: session, status check, pull, storage and hand-over.
#pragma once

#include "library/files/FileWriting.h"
#include "library/include/KavrelSpatial.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdint>

namespace tessary::library
{
/** What one synchronisation is called with. The four pointers are never null here: the exported function puts
    its own variables in place of null ones. They may be read and written by other threads while the call
    runs, so every access is one atomic load or store. */
struct SyncArguments
{
    juce::String sessionKey, language;
    bool force = false;
    HrtfLoadCallback hrtfCb = nullptr;
    EqIdCallback hpeqCb = nullptr;
    EqIdCallback presetEqCb = nullptr;
    void* user = nullptr;
    int* stage = nullptr;
    std::int64_t* totalBytes = nullptr;
    std::int64_t* remainingBytes = nullptr;
    bool* cancel = nullptr;
};

/** Runs one synchronisation on the calling thread (blocking, possibly for minutes). A set cancel flag ends it
    within about 100 ms wherever it is: a request then counts as unanswered, a download as incomplete. Never
    throws: a failure inside (memory, threads, files) ends the call with the code of the step it happened in.
    A call that needs a pull while another call of the process pulls waits for that pull (PullTurn): it hands
    over the file when the pull stored the one of this call's HRTF id, for whichever session, and fails with the
    pull's code when the pull of this call's session failed for that id or before a reply named one; after a
    pull that fetched another id, that failed for another session, or that a cancel of the pulling call ended,
    it takes a turn of its own. */
SessionResult runProfileSync (const SyncArguments& arguments);

/** Makes every running and later synchronisation of this process behave as cancelled; the process is ending. */
void stopAllSyncs() noexcept;

/** Deletes the "temp_*" files directly in the data folder, and the partial files of interrupted whole-file
    writes, that were last changed at least `gracePeriod` ago. */
void deleteStaleTemporaryFiles (std::chrono::milliseconds gracePeriod = temporaryFileGracePeriod);

/** The pull reason sent to the service: s*10^7 + r*10^5 + force*10^4 + update*10^3 + idEmpty*100 + missing*10
    + invalid, wrapping in 32 bits as the service expects. */
std::int32_t makePullReason (std::int32_t status, std::int32_t returnCode, bool force, bool updateAvailable,
                             bool hrtfIdEmpty, bool fileMissing, bool fileInvalid);

/** The first four and the last four characters of `execId`, copied as UTF-8 into a field of `capacity` bytes. */
void copyRequestRef (const juce::String& execId, char* destination, size_t capacity);

/** Seconds since 1970 of a session key's last successful status check; 0 when none. Any thread. */
std::int64_t getLastStatusCheckTime (const juce::String& sessionKey);
void setLastStatusCheckTime (const juce::String& sessionKey);

/** Records `seconds` as the key's last status-check time (tests use it to make a check due or not). */
void setLastStatusCheckTime (const juce::String& sessionKey, std::int64_t seconds);

/** Forgets every status-check time, as if the module had just been loaded. */
void clearStatusCheckTimes();

/** The integer value of a stored EQ id text (leading sign and digits; 0 without, or beyond 64 bits),
    sign-extended. */
size_t parseStoredEqId (const juce::String& text);
} // namespace tessary::library
