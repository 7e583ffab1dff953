/* A plain C host of libKavrelSpatial.so that leaves the library while an asynchronous synchronisation runs, as a
   game may when the player quits. It onboards, starts the synchronisation, waits `delay` milliseconds and then

     UnloadHost dlclose <delay>   unloads the library at once and waits for the final report from the worker
     UnloadHost exit <delay>      ends the process with exit() while the worker runs
     UnloadHost cancel <delay>    sets the cancel flag, waits for idle (which must come within 1 s), then unloads

   The service, data folder and status block come from the environment (see SyncClient.c). Exit status 0 when
   every check held; a crash or a sanitizer report ends it otherwise. */
#include "KavrelSpatial.h"
#include "PlainCChecks.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static bool cancel = false;
static int finalReports = 0;
static int lastCode = SyncResultNone;
static int maxStage = SyncStageStarted;

static int64_t nowMs (void)
{
    struct timespec now;
    clock_gettime (CLOCK_MONOTONIC, &now);
    return (int64_t) now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

static void sleepMs (int64_t milliseconds)
{
    const struct timespec pause = { (time_t) (milliseconds / 1000), (long) (milliseconds % 1000) * 1000000L };
    nanosleep (&pause, NULL);
}

static bool onHrtf (const char* path, void* user)
{
    (void) user;
    FILE* file = fopen (path, "rb");

    if (file != NULL)
        fclose (file);

    return file != NULL;
}

static void onStatus (int stage, const SessionResult* result, int64_t totalBytes, int64_t remainingBytes, void* user)
{
    (void) totalBytes;
    (void) remainingBytes;
    (void) user;

    if (stage > __atomic_load_n (&maxStage, __ATOMIC_SEQ_CST))
        __atomic_store_n (&maxStage, stage, __ATOMIC_SEQ_CST);

    if (stage == SyncStageFinished && result->code != SyncResultNone)
    {
        __atomic_store_n (&lastCode, result->code, __ATOMIC_SEQ_CST);
        __atomic_add_fetch (&finalReports, 1, __ATOMIC_SEQ_CST);
    }
}

static bool finalReportArrives (int64_t limitMs)
{
    const int64_t end = nowMs() + limitMs;

    while (__atomic_load_n (&finalReports, __ATOMIC_SEQ_CST) == 0 && nowMs() < end)
        sleepMs (5);

    return __atomic_load_n (&finalReports, __ATOMIC_SEQ_CST) == 1;
}

int main (int argc, char** argv)
{
    if (argc != 3)
        return 2;

    const char* mode = argv[1];
    const int64_t delay = atoll (argv[2]);

    void* library = openLibrary();
    SessionResult (*getKavrelData) (const char*, const char*, bool, HrtfLoadCallback, EqIdCallback, EqIdCallback,
                                    void*, int*, int64_t*, int64_t*, bool*);
    void (*getKavrelDataAsync) (const char*, const char*, bool, HrtfLoadCallback, EqIdCallback, EqIdCallback, void*,
                                SyncStatusCallback, void*, bool*);
    bool (*kavrelWaitUntilIdle) (int);
    *(void**) &getKavrelData = findExport (library, "getKavrelData");
    *(void**) &getKavrelDataAsync = findExport (library, "getKavrelDataAsync");
    *(void**) &kavrelWaitUntilIdle = findExport (library, "kavrelWaitUntilIdle");

    CHECK (getKavrelData (NULL, "en", false, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL).code
           == SyncResultOnboardingStarted);

    getKavrelDataAsync (NULL, "en", false, onHrtf, NULL, NULL, &cancel, onStatus, NULL, &cancel);
    sleepMs (delay);
    printf ("left at stage %d\n", __atomic_load_n (&maxStage, __ATOMIC_SEQ_CST));
    fflush (stdout);

    if (strcmp (mode, "exit") == 0)
        exit (failures == 0 ? 0 : 1);

    if (strcmp (mode, "dlclose") == 0)
    {
        CHECK (dlclose (library) == 0);
        CHECK (finalReportArrives (60000));
    }
    else if (strcmp (mode, "cancel") == 0)
    {
        const int64_t cancelledAt = nowMs();
        __atomic_store_n (&cancel, true, __ATOMIC_SEQ_CST);
        CHECK (kavrelWaitUntilIdle (10000));
        const int64_t took = nowMs() - cancelledAt;
        printf ("idle %lld ms after cancel, code %d\n", (long long) took, lastCode);
        CHECK (took <= 1000);
        CHECK (finalReportArrives (0));
        CHECK (dlclose (library) == 0);
    }
    else
    {
        return 2;
    }

    printf ("%s\n", failures == 0 ? "all checks passed" : "checks failed");
    return failures == 0 ? 0 : 1;
}
