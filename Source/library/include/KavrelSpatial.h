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

#ifdef __cplusplus
}
#endif

#endif
