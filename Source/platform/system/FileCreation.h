#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <system_error>

namespace tessary::platform
{
/** A file that this object has just created, open for writing while the object lives: the one way the
    application writes a file of its own.

    The file must not exist yet, not even as a dangling link: nothing that stands at the name (a file, a link,
    symbolic or hard, to a file elsewhere) is ever opened, changed or removed. With `ownerOnly` the file is born
    readable and writable by its owner alone: the permissions are part of the creating call, so no other user can
    open it in between; otherwise it gets the usual read-write-for-all less the process's umask.

    Unless finish() succeeds, the file is removed again when the object goes, so that a failed write leaves
    nothing behind. The first failure is kept: getError() says why (the system's reason, a full disk among them).
    One thread at a time.

    @code
    NewFile file (path, true);
    if (file.write (bytes) && file.finish())
        ... the file holds the bytes, on disk ...
    else
        report (file.getError().message());
    @endcode */
class NewFile
{
public:
    NewFile (std::filesystem::path file, bool ownerOnly);
    ~NewFile();

    NewFile (const NewFile&) = delete;
    NewFile& operator= (const NewFile&) = delete;

    /** False when the file could not be created (it existed, or its folder does not take it). */
    bool isOpen() const noexcept { return fd >= 0; }

    /** Appends `bytes`; false when the file is not open or the write failed. */
    bool write (std::span<const std::byte> bytes);

    /** Flushes the file to disk and closes it; from here on the file stays. False when anything failed on the
        way, also an earlier write: the file is then removed. */
    bool finish();

    /** Why the file could not be made or written; nothing while all went well. */
    std::error_code getError() const noexcept { return error; }

    const std::filesystem::path& getPath() const noexcept { return path; }

private:
    std::filesystem::path path;
    int fd = -1; // -1 once finished: the file then stays
    std::error_code error;

    void fail (int errorNumber);
};

/** Creates `file`, which must not exist yet, holding exactly `bytes`, flushed to disk (see NewFile). False when
    the file existed or could not be made or written; a file this call created is then removed. Any thread. */
bool writeNewFile (const std::filesystem::path& file, std::span<const std::byte> bytes, bool ownerOnly);
} // namespace tessary::platform
