/* Checks for the plain C hosts of libKavrelSpatial.so: CHECK counts a failed condition and goes on, so one
   run reports every broken export; main returns `failures == 0 ? 0 : 1`. Exit status 2 means the library or
   one of its exports could not be found. Each host includes this once. */
#ifndef TESSARY_PLAIN_C_CHECKS_H
#define TESSARY_PLAIN_C_CHECKS_H

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

static int failures = 0;

#define CHECK(condition)                                                                   \
    do                                                                                     \
    {                                                                                      \
        if (! (condition))                                                                 \
        {                                                                                  \
            fprintf (stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                                    \
        }                                                                                  \
    } while (0)

/* The library under test, loaded from the path the build names; exits with 2 when it cannot be loaded. */
static void* openLibrary (void)
{
    void* library = dlopen (KAVREL_SPATIAL_LIBRARY, RTLD_NOW | RTLD_LOCAL);

    if (library == NULL)
    {
        fprintf (stderr, "cannot load %s: %s\n", KAVREL_SPATIAL_LIBRARY, dlerror());
        exit (2);
    }

    return library;
}

/* The address of the export `name`; exits with 2 when the library lacks it. */
static void* findExport (void* library, const char* name)
{
    void* address = dlsym (library, name);

    if (address == NULL)
    {
        fprintf (stderr, "missing export %s\n", name);
        exit (2);
    }

    return address;
}

#endif
