#pragma once

#include <filesystem>

namespace tessary::test
{
/** Sets the process's file-creation mask for the life of the object and restores it after. The mask is
    process-wide: use it only in tests that create files from one thread. A mask of 0 makes a file's mode
    exactly what its creator asked for, so a wider mode is not hidden by the usual 022. */
class ScopedUmask
{
public:
    explicit ScopedUmask (unsigned mask);
    ~ScopedUmask();

    ScopedUmask (const ScopedUmask&) = delete;
    ScopedUmask& operator= (const ScopedUmask&) = delete;

private:
    unsigned previous;
};

/** Watches one folder from construction on and tells whether any entry in it has had its metadata changed
    (permissions, owner, timestamps set by hand): a file created with one mode and then narrowed with chmod
    shows up here, one born with its final mode does not. Creating, writing, renaming and removing files do
    not count. */
class MetadataChangeWatch
{
public:
    /** Throws when the folder cannot be watched. */
    explicit MetadataChangeWatch (const std::filesystem::path& folder);
    ~MetadataChangeWatch();

    MetadataChangeWatch (const MetadataChangeWatch&) = delete;
    MetadataChangeWatch& operator= (const MetadataChangeWatch&) = delete;

    /** True when a metadata change has been recorded since construction. The kernel queues each event
        before the call that caused it returns, so this never waits. */
    bool sawChange();

private:
    int fd = -1;
    bool changed = false;
};

/** The permission bits of `file` (e.g. 0600), or -1 when it does not exist. Links are not followed. */
int permissionBits (const std::filesystem::path& file);
} // namespace tessary::test
