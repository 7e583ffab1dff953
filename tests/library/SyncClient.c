/* A plain C host of libKavrelSpatial.so: it includes only the public header (and libmysofa's, to check what it
   receives), loads the library at run time and runs a whole synchronisation against the service that the
   environment names (TESSARY_SERVICE_URL, TESSARY_CA_FILE, TESSARY_SETTINGS_FILE, TESSARY_DATA_ROOT).

     SyncClient sync          onboarding, then the blocking synchronisation with every callback
     SyncClient async         onboarding, then the asynchronous form, following stages and progress
     SyncClient async-cancel  onboarding, then the asynchronous form, cancelled during the download
   Exit status 0 when every check held. */
#include "KavrelSpatial.h"
#include "PlainCChecks.h"

#include <mysofa.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Filled by main from the loaded library; no entry may be called before that or after the library
   is closed. */
static struct
{
    SessionResult (*getKavrelData) (const char*, const char*, bool, HrtfLoadCallback, EqIdCallback, EqIdCallback,
                                    void*, int*, int64_t*, int64_t*, bool*);
    void (*getKavrelDataAsync) (const char*, const char*, bool, HrtfLoadCallback, EqIdCallback, EqIdCallback, void*,
                                SyncStatusCallback, void*, bool*);
    bool (*kavrelWaitUntilIdle) (int);
    int (*getLocalSessionIDCount) (void);
    SessionResult (*getLocalSessionID) (int);
    void (*saveCurrHpeqId) (size_t);
    void (*saveCurrPresetEqId) (size_t);
} api;

/* What the callbacks saw. Reports and data callbacks of one synchronisation never run at the same time as the
   main thread reads these: it reads them only after the synchronisation has returned or gone idle. */
static struct
{
    int hrtfCalls, sofaOpened, sofaMeasurements;
    size_t hpeqId, presetEqId;
    /* Starts at zero like the rest of the struct, so maxStage begins at 0 and stageWentBack is set
       by a stage below the highest one seen. */
    int reports, firstStage, lastStage, lastCode, maxStage, stageWentBack, sawProgress;
    int64_t lastTotal, lastRemaining;
    bool cancelOnDownload;
    /* The library gets the address of this flag in the asynchronous runs; it stays false unless
       onStatus sets it. */
    bool cancel;
} seen;

/* Opens the file during the callback itself, to show that it is already complete and readable when
   handed over. The answer tells the library whether that worked. */
static bool onHrtf (const char* path, void* user)
{
    (void) user;
    int error = 0;
    struct MYSOFA_HRTF* hrtf = mysofa_load (path, &error);

    /* Counted before the outcome is looked at, so a failed load still shows up as a call. */
    ++seen.hrtfCalls;

    if (hrtf != NULL && error == MYSOFA_OK)
    {
        seen.sofaOpened = 1;
        seen.sofaMeasurements = (int) hrtf->M;
    }

    if (hrtf != NULL)
        mysofa_free (hrtf);

    return seen.sofaOpened != 0;
}

static bool onHpeq (size_t id, void* user)
{
    (void) user;
    seen.hpeqId = id;
    return true;
}

static bool onPresetEq (size_t id, void* user)
{
    (void) user;
    seen.presetEqId = id;
    return true;
}

static void onStatus (int stage, const SessionResult* result, int64_t totalBytes, int64_t remainingBytes, void* user)
{
    (void) user;

    /* The counter is compared before it goes up, so only the first report sets firstStage. */
    if (seen.reports++ == 0)
        seen.firstStage = stage;

    if (stage < seen.maxStage)
        seen.stageWentBack = 1;

    if (stage > seen.maxStage)
        seen.maxStage = stage;

    /* Only a report from the middle of the transfer counts: 40 of 100 bytes remaining does, while
       100 of 100 or 0 of 100 does not. A cancel set here thus lands when some data has arrived and
       some is still due. */
    if (stage == SyncStageDownload && totalBytes > 0 && remainingBytes > 0 && remainingBytes < totalBytes)
    {
        seen.sawProgress = 1;

        /* The library may read the flag on another thread during this write, hence the atomic
           store. */
        if (seen.cancelOnDownload)
            __atomic_store_n (&seen.cancel, true, __ATOMIC_SEQ_CST);
    }

    /* Overwritten by each report, so once the library is idle these hold the final one. */
    seen.lastStage = stage;
    seen.lastCode = result->code;
    seen.lastTotal = totalBytes;
    seen.lastRemaining = remainingBytes;
}

static void dataFile (char* path, size_t size, const char* name)
{
    const char* root = getenv ("TESSARY_DATA_ROOT");
    snprintf (path, size, "%s/Kavrel/Tessary Brevanko ZORVA Edition/%s", root != NULL ? root : "", name);
}

/* True when the data-folder file `name` exists and starts with the given 8 bytes. */
static int fileStartsWith (const char* name, const unsigned char* signature)
{
    char path[4096];
    unsigned char head[8];
    dataFile (path, sizeof path, name);
    FILE* file = fopen (path, "rb");

    if (file == NULL)
        return 0;

    /* A file shorter than 8 bytes fails on the count, before the unfilled part of head could be
       compared. */
    const size_t read = fread (head, 1, sizeof head, file);
    fclose (file);
    return read == sizeof head && memcmp (head, signature, sizeof head) == 0;
}

static int fileExists (const char* name)
{
    char path[4096];
    dataFile (path, sizeof path, name);
    FILE* file = fopen (path, "rb");

    if (file != NULL)
        fclose (file);

    return file != NULL;
}

/* The two signatures differ only in their fourth byte, 0x01 against 0x02, so a check also fails if
   one kind of file is stored in place of the other. */
static const unsigned char sessionSignature[8] = { 0xE3, 0xBD, 0xF0, 0x01, 0x01, 0x01, 0x00, 0x00 };
static const unsigned char hrtfSignature[8] = { 0xE3, 0xBD, 0xF0, 0x02, 0x01, 0x01, 0x00, 0x00 };

static void onboard (void)
{
    /* Every callback and output pointer is null, so this also shows that they are optional. */
    const SessionResult result = api.getKavrelData (NULL, "en", false, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
    CHECK (result.code == SyncResultOnboardingStarted);
    CHECK (strlen (result.sessionKey) > 0);
    /* Holds only if the data folder had no session before, so each run needs a fresh one. */
    CHECK (api.getLocalSessionIDCount() == 1);
    CHECK (fileStartsWith ("qtb_qalo.qlk", sessionSignature));
    /* The ids are stored in the first session, so it has to exist by now. The later
       synchronisation must hand the same 12 and 2 to onHpeq and onPresetEq. */
    api.saveCurrHpeqId (12);
    api.saveCurrPresetEqId (2);
}

static void checkHandOver (void)
{
    CHECK (seen.hrtfCalls == 1);
    CHECK (seen.sofaOpened == 1);
    CHECK (seen.sofaMeasurements > 0);
    CHECK (seen.hpeqId == 12);
    CHECK (seen.presetEqId == 2);
    CHECK (fileStartsWith ("hrtf-0001", hrtfSignature));
    CHECK (fileStartsWith ("qtb_qalo.qlk", sessionSignature));
    /* The log must be absent after a success; the cancelled run expects it to exist. */
    CHECK (! fileExists ("error.log"));
}

static void runBlocking (void)
{
    /* The outputs start at -1, a value the checks below reject, so a call that left them untouched
       would fail. */
    int stage = -1;
    int64_t total = -1, remaining = -1;
    bool cancel = false;
    const SessionResult result = api.getKavrelData ("ignored", "en", false, onHrtf, onHpeq, onPresetEq, &seen, &stage,
                                                    &total, &remaining, &cancel);
    CHECK (result.code == SyncResultOk);
    CHECK (strcmp (result.sessionKey, api.getLocalSessionID (0).sessionKey) == 0);
    CHECK (strlen (result.requestRef) == 8);
    CHECK (stage == SyncStageFinished);
    CHECK (total > 0);
    CHECK (remaining >= 0 && remaining <= total);
    checkHandOver();
}

static void runAsync (bool cancelDuringDownload)
{
    /* Set before the start, because reports can arrive before the asynchronous call returns. */
    seen.cancelOnDownload = cancelDuringDownload;
    api.getKavrelDataAsync (NULL, "en", false, onHrtf, onHpeq, onPresetEq, &seen, onStatus, &seen, &seen.cancel);
    /* At least one report must have come by the time the call returns, without any waiting. */
    CHECK (seen.reports >= 1);
    CHECK (seen.firstStage == SyncStageStarted);
    CHECK (api.kavrelWaitUntilIdle (120000));

    /* The fewest reports that fit are the start, one from the middle of the download and the
       finish. */
    CHECK (seen.reports >= 3);
    CHECK (seen.stageWentBack == 0);
    CHECK (seen.sawProgress == 1);
    CHECK (seen.lastStage == SyncStageFinished);
    /* The final report carries no byte counts, whether the run succeeded or was cancelled. */
    CHECK (seen.lastTotal == 0 && seen.lastRemaining == 0);

    if (cancelDuringDownload)
    {
        /* A cancelled run still ends in the finished stage; only the code tells it apart. No HRTF
           may be handed over or left in the data folder. */
        CHECK (seen.lastCode == SyncResultDownloadFailed);
        CHECK (seen.hrtfCalls == 0);
        CHECK (! fileExists ("hrtf-0001"));
        CHECK (fileExists ("error.log"));
    }
    else
    {
        CHECK (seen.lastCode == SyncResultOk);
        checkHandOver();
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    void* library = openLibrary();
    *(void**) &api.getKavrelData = findExport (library, "getKavrelData");
    *(void**) &api.getKavrelDataAsync = findExport (library, "getKavrelDataAsync");
    *(void**) &api.kavrelWaitUntilIdle = findExport (library, "kavrelWaitUntilIdle");
    *(void**) &api.getLocalSessionIDCount = findExport (library, "getLocalSessionIDCount");
    *(void**) &api.getLocalSessionID = findExport (library, "getLocalSessionID");
    *(void**) &api.saveCurrHpeqId = findExport (library, "saveCurrHpeqId");
    *(void**) &api.saveCurrPresetEqId = findExport (library, "saveCurrPresetEqId");

    onboard();

    if (strcmp (argv[1], "sync") == 0)
        runBlocking();
    else if (strcmp (argv[1], "async") == 0)
        runAsync (false);
    else if (strcmp (argv[1], "async-cancel") == 0)
        runAsync (true);
    else
        return 2;

    /* Closing the library unmaps its code, so no background work may still be running in it. */
    CHECK (api.kavrelWaitUntilIdle (10000));
    dlclose (library);

    if (failures == 0)
        printf ("all checks passed\n");

    return failures == 0 ? 0 : 1;
}
