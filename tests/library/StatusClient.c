/* A plain C host of libKavrelSpatial.so: loaded at run time, never linked. It calls every export of the
   shared audio status and checks that a second process sees what it wrote, and the other way round.

     StatusClient                                  the whole check (picks a fresh block name, removes it after)
     StatusClient peer <time> <ch> <frames> <rate>  expects these values, then writes its own
     StatusClient show                             prints what it reads from the block the environment names,
                                                   then writes audio settings of its own (7, 128, 22050) */
#include "PlainCChecks.h"

#include <inttypes.h>
#include <spawn.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

typedef bool (*GetTessaryEnable)(void);
typedef void (*LogAudioSettings)(size_t, size_t, int);
typedef void (*GetAudioSettings)(int*, int*, int*);
typedef int64_t (*LogNonZeroSignalReceived)(void);
typedef int64_t (*GetLastNonZeroSignalTime)(void);
typedef const char* (*GetLibraryVersion)(void);
typedef void (*LogText)(const char*, const char*);

static struct
{
    GetTessaryEnable getTessaryEnable;
    LogAudioSettings logAudioSettings;
    GetAudioSettings getAudioSettings;
    LogNonZeroSignalReceived logNonZeroSignalReceived;
    GetLastNonZeroSignalTime getLastNonZeroSignalTime;
    GetLibraryVersion getLibraryVersion;
    LogText logText;
} api;

static void* load (void)
{
    void* library = openLibrary();
    api.getTessaryEnable = (GetTessaryEnable) findExport (library, "getTessaryEnable");
    api.logAudioSettings = (LogAudioSettings) findExport (library, "logAudioSettings");
    api.getAudioSettings = (GetAudioSettings) findExport (library, "getAudioSettings");
    api.logNonZeroSignalReceived = (LogNonZeroSignalReceived) findExport (library, "logNonZeroSignalReceived");
    api.getLastNonZeroSignalTime = (GetLastNonZeroSignalTime) findExport (library, "getLastNonZeroSignalTime");
    api.getLibraryVersion = (GetLibraryVersion) findExport (library, "getLibraryVersion");
    api.logText = (LogText) findExport (library, "logText");
    return library;
}

static void expectSettings (int channels, int frames, int rate)
{
    int c = 0, f = 0, r = 0;
    api.getAudioSettings (&c, &f, &r);
    CHECK (c == channels);
    CHECK (f == frames);
    CHECK (r == rate);
}

static int64_t nowMs (void)
{
    struct timespec now;
    clock_gettime (CLOCK_REALTIME, &now);
    return (int64_t) now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

static int runPeer (const char* self, int64_t time, int channels, int frames, int rate)
{
    char timeText[32], channelsText[16], framesText[16], rateText[16];
    snprintf (timeText, sizeof timeText, "%" PRId64, time);
    snprintf (channelsText, sizeof channelsText, "%d", channels);
    snprintf (framesText, sizeof framesText, "%d", frames);
    snprintf (rateText, sizeof rateText, "%d", rate);

    char* words[] = { (char*) self, (char*) "peer", timeText, channelsText, framesText, rateText, NULL };
    pid_t child;

    if (posix_spawn (&child, self, NULL, NULL, words, environ) != 0)
        return -1;

    int status = 0;
    waitpid (child, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

static int peer (char** argv)
{
    void* library = load();

    /* What the first process wrote. */
    CHECK (api.getLastNonZeroSignalTime() == strtoll (argv[2], NULL, 10));
    expectSettings (atoi (argv[3]), atoi (argv[4]), atoi (argv[5]));
    CHECK (! api.getTessaryEnable());

    /* Written here, read back by the first process. */
    api.logAudioSettings (6, 256, 44100);

    dlclose (library);
    return failures == 0 ? 0 : 1;
}

static int show (void)
{
    void* library = load();
    int channels = 0, frames = 0, rate = 0;
    api.getAudioSettings (&channels, &frames, &rate);
    printf ("enable %d channels %d frames %d rate %d signal %" PRId64 "\n", api.getTessaryEnable() ? 1 : 0, channels,
            frames, rate, api.getLastNonZeroSignalTime());
    api.logAudioSettings (7, 128, 22050);
    dlclose (library);
    return 0;
}

int main (int argc, char** argv)
{
    if (argc == 6 && strcmp (argv[1], "peer") == 0)
        return peer (argv);

    if (argc == 2 && strcmp (argv[1], "show") == 0)
        return show();

    char blockName[96];
    snprintf (blockName, sizeof blockName, "tessary-test-status-c-%ld-%ld", (long) getpid(), (long) nowMs());
    setenv ("TESSARY_SHARED_STATUS_NAME", blockName, 1);

    void* library = load();

    /* Before any renderer ran. */
    CHECK (api.getLastNonZeroSignalTime() == -1);
    expectSettings (-1, -1, -1);
    CHECK (! api.getTessaryEnable());

    CHECK (strcmp (api.getLibraryVersion(), "2.3.0.7") == 0);
    api.logText (NULL, NULL);
    api.logText ("Initializing", "APP");

    /* Sizes keep their low 32 bits. */
    api.logAudioSettings (((size_t) 1 << 32) + 2, ((size_t) 3 << 32) + 512, 48000);
    expectSettings (2, 512, 48000);

    /* A null pointer is skipped, the others still filled. */
    int frames = 0;
    api.getAudioSettings (NULL, &frames, NULL);
    CHECK (frames == 512);

    const int64_t before = nowMs();
    const int64_t logged = api.logNonZeroSignalReceived();
    const int64_t after = nowMs();
    CHECK (logged >= before && logged <= after);
    CHECK (api.getLastNonZeroSignalTime() == logged);

    CHECK (runPeer (argv[0], logged, 2, 512, 48000) == 0);
    expectSettings (6, 256, 44100);
    CHECK (api.getLastNonZeroSignalTime() == logged);

    dlclose (library);

    char objectName[100];
    snprintf (objectName, sizeof objectName, "/%s", blockName);
    shm_unlink (objectName);

    if (failures == 0)
        printf ("every export of the shared audio status works across processes\n");

    return failures == 0 ? 0 : 1;
}
