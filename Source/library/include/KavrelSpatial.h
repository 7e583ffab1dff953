/* The exported C interface of libKavrelSpatial.so, usable from C and C++.
   Texts are UTF-8; a null text pointer counts as an empty text. Every function may be called from any
   thread of any process that has loaded the library. */
#ifndef KAVREL_SPATIAL_H
#define KAVREL_SPATIAL_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

/* Marks a function as part of the library's exported interface; everything else stays hidden. */
#if defined(__GNUC__)
    #define KAVREL_SPATIAL_API __attribute__((visibility("default")))
#else
    #define KAVREL_SPATIAL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Shared audio status --------------------------------------------------------------------------------
   One block shared by every process of the user that loads the library: the game-side renderer leaves its
   status there and the desktop application reads it. Each field is read and written on its own, without a
   lock; nothing ties the fields to one another. */

/** True while a renderer has its personal HRTF switched on (the last value any renderer wrote). */
KAVREL_SPATIAL_API bool getTessaryEnable(void);

/** Records the output format the renderer was created with; keeps the low 32 bits of the two sizes. */
KAVREL_SPATIAL_API void logAudioSettings(size_t numChannels, size_t framesPerBuffer, int sampleRateHz);

/** Copies out the recorded output format (-1 each before any renderer ran). A null pointer is skipped. */
KAVREL_SPATIAL_API void getAudioSettings(int* numChannels, int* framesPerBuffer, int* sampleRateHz);

/** Records now (milliseconds since 1970-01-01 UTC) as the time a non-zero input signal arrived; returns it. */
KAVREL_SPATIAL_API int64_t logNonZeroSignalReceived(void);

/** The time recorded by logNonZeroSignalReceived, or -1 when no signal was ever logged. */
KAVREL_SPATIAL_API int64_t getLastNonZeroSignalTime(void);

/* ---- Small exports ---------------------------------------------------------------------------------------- */

/** The library's version text, "2.3.0.7"; the pointer stays valid while the library is loaded. */
KAVREL_SPATIAL_API const char* getLibraryVersion(void);

/** The logging hook of the whole system (tags such as "APP", "KR", "HPEQ"). It keeps nothing. */
KAVREL_SPATIAL_API void logText(const char* message, const char* tag);

/* ---- Profile synchronisation, session queries, EQ ids and launchers ------------------------------------------ */

/** Result codes of a synchronisation (SessionResult.code). */
enum SyncResultCode
{
    SyncResultNone = -1,            /* initial value; carried by progress reports */
    SyncResultOk = 0,               /* the HRTF file was handed over (or no callback had to run) */
    SyncResultOnboardingStarted = 1,/* a new onboarding session was opened and recorded */
    SyncResultNoResponse = 2,       /* a service reply was missing or had no "exec_id" */
    SyncResultUnauthorised = 3,     /* status check: 401 */
    SyncResultRefused = 5,          /* status check: user part refused; pull: (401, 1) or (403, 2) */
    SyncResultServiceError = 6,     /* any other failed onboarding, status check or pull */
    SyncResultDownloadFailed = 7,   /* the HRTF download stayed incomplete and the fallback fetch failed */
    SyncResultStoreFailed = 8,      /* the encrypted HRTF file could not be written */
    SyncResultLoadFailed = 9,       /* no decrypted copy could be made, or the HRTF callback returned false */
    SyncResultNoProfile = 10,       /* pull: (401, 7) */
    SyncResultServerError = 11      /* pull: (500, 2) */
};

/** Stages of a synchronisation, written through its `stage` pointer and reported by the asynchronous form. */
enum SyncStage
{
    SyncStageStarted = 0,
    SyncStageOnboarding = 1,
    SyncStageStatusCheck = 2,
    SyncStagePull = 3,
    SyncStageDownload = 4,
    SyncStageFinished = 5
};

/** Result of a synchronisation or a session lookup, returned by value. Texts are UTF-8, zero-terminated. */
typedef struct SessionResult
{
    int32_t code;            /* an SyncResultCode value */
    char sessionKey[64];     /* the session key in use */
    char requestRef[33];     /* first four and last four characters of the last reply's "exec_id"; may be empty */
} SessionResult;

/** Receives the path of a decrypted temporary copy of the HRTF file (SOFA); the copy is deleted as soon as the
    callback returns, so read it before returning. Return true when the profile was loaded. */
typedef bool (*HrtfLoadCallback) (const char* decryptedHrtfPath, void* user);

/** Receives a stored headphone-EQ or preset-EQ id (the stored decimal text, sign-extended). Result ignored. */
typedef bool (*EqIdCallback) (size_t id, void* user);

/** Progress and final report of getKavrelDataAsync. `result` is valid only during the call. */
typedef void (*SyncStatusCallback) (int stage, const SessionResult* result, int64_t totalBytes,
                                    int64_t remainingBytes, void* statusUser);

/** Brings the user's personal HRTF from the service and hands a decrypted temporary copy to `hrtfCb`; blocks for
    the whole exchange (up to many minutes). Texts may be null (empty). The callbacks run on the calling thread
    and only when `user` is not null. `stage`, `totalBytes`, `remainingBytes` and `cancel` may each be null
    (not wanted); when given they must stay valid for the whole call and may be read or set from other threads.
    Setting `*cancel` ends the call within about 100 ms at any stage: a request then counts as unanswered (code 2),
    a download as incomplete (code 7). An HRTF file larger than 64 MiB is refused (code 7). Overlapping calls in
    one process fetch one file at a time: a call that needs one while another fetches waits for that fetch. When
    the fetch stored the file this call needs, the call hands it over; when it failed for that file, or before the
    service named one, the call fails with the fetch's code. When it brought another file, or ended because the
    call running it was cancelled, the call fetches its file itself (waiting again while another fetches). A
    cancelled wait counts as an unanswered request (code 2). */
KAVREL_SPATIAL_API SessionResult getKavrelData (const char* sessionKey, const char* language, bool force,
                                           HrtfLoadCallback hrtfCb, EqIdCallback hpeqCb, EqIdCallback presetEqCb,
                                           void* user, int* stage, int64_t* totalBytes, int64_t* remainingBytes,
                                           bool* cancel);

/** Runs getKavrelData on a thread of its own and returns at once. `statusCb` (may be null) is called first on
    the calling thread with stage 0, then with progress changes (code -1, stages 1 to 4) at most every 100 ms,
    and exactly once at the end with stage 5 and the real result: no other report carries stage 5, and none
    follows it. `cancel` may be null; when given, setting it ends the synchronisation as it ends getKavrelData.
    Everything passed must stay valid until the final report. Once loaded, the library stays in memory until the
    process ends, so unloading it or ending the process while a synchronisation runs is safe; an ending process
    stops running synchronisations and waits briefly for them. */
KAVREL_SPATIAL_API void getKavrelDataAsync (const char* sessionKey, const char* language, bool force,
                                       HrtfLoadCallback hrtfCb, EqIdCallback hpeqCb, EqIdCallback presetEqCb,
                                       void* user, SyncStatusCallback statusCb, void* statusUser, bool* cancel);

/** Number of asynchronous synchronisations that have not yet returned from their final report. */
KAVREL_SPATIAL_API int kavrelRunningSyncCount (void);

/** Waits until no asynchronous synchronisation runs, at most `timeoutMs` milliseconds (negative: no limit).
    True when none runs. Call it before unloading the library or freeing what the callbacks use. */
KAVREL_SPATIAL_API bool kavrelWaitUntilIdle (int timeoutMs);

/** A session's current HRTF id. */
typedef struct LocalSessionInfo
{
    int32_t status;          /* 0 when a non-empty current HRTF id was found, else -1 */
    char hrtfId[64];
} LocalSessionInfo;

/** One profile of a session; texts are null when empty. */
typedef struct ImageInfo
{
    char* imgId;
    char* name;
} ImageInfo;

/** A session's ids and profile list, allocated by getLocalSessionInfo2, released by freeLocalSessionInfo2. */
typedef struct LocalSessionInfo2
{
    int32_t status;
    char* currentHrtfId;
    char* currentImgId;
    char* currentTessaryId;
    ImageInfo* images;       /* imageCount entries; null when there are none */
    int32_t imageCount;
    int32_t imageInfoIndex;
} LocalSessionInfo2;

KAVREL_SPATIAL_API int getLocalSessionIDCount (void);
KAVREL_SPATIAL_API SessionResult getLocalSessionID (int index);
KAVREL_SPATIAL_API LocalSessionInfo getLocalSessionInfo (const char* sessionKey);
KAVREL_SPATIAL_API LocalSessionInfo2* getLocalSessionInfo2 (const char* sessionKey);
KAVREL_SPATIAL_API void freeLocalSessionInfo2 (LocalSessionInfo2* info);

/** Store the chosen headphone-EQ / preset-EQ id in the first stored session for the game side. */
KAVREL_SPATIAL_API void saveCurrHpeqId (size_t id);
KAVREL_SPATIAL_API void saveCurrPresetEqId (size_t id);

/** The service's web-app address for the session (asks the service each time). The text stays valid until the
    next call of this function on the same thread. */
KAVREL_SPATIAL_API const char* getKavrelWebAppURL (const char* sessionKey, const char* language);

/** Opens the web-app address in the default browser; true when the browser was started. */
KAVREL_SPATIAL_API bool launchKavrelWebApp (const char* sessionKey, const char* language);

/** Starts the desktop application from its installed location; true when it was started. */
KAVREL_SPATIAL_API bool launchKavrelBrevankoApp (void);

#ifdef __cplusplus
}
#endif

#endif
