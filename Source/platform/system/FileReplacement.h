#pragma once

#include "platform/system/FileCreation.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

namespace tessary::platform
{
/** New content for a file, put in place whole or not at all: the one way the application replaces a file of its
    own folders.

    The content goes to a temporary file beside `target`, made fresh under a unique random name (see NewFile:
    never one that exists, owner-only unless asked otherwise), is flushed to disk, and is renamed over `target`,
    so that readers see the old content or the new one. The rename replaces the name only: whatever stood at
    `target` (a link, symbolic or hard, to a file elsewhere) is neither followed nor changed, and neither is
    anything at any other name in the folder. Until putInPlace() succeeds nothing at `target` changes, and the
    temporary file goes with the object. One thread at a time.

    @code
    FileReplacement replacement (folder / "tessary.dat");
    if (! (replacement.write (bytes) && replacement.putInPlace()))
        report (replacement.getError().message());
    @endcode */
class FileReplacement
{
public:
    explicit FileReplacement (std::filesystem::path target, bool ownerOnly = true);
    ~FileReplacement();

    FileReplacement (const FileReplacement&) = delete;
    FileReplacement& operator= (const FileReplacement&) = delete;

    /** Appends `bytes` to the new content; false once anything has failed. */
    bool write (std::span<const std::byte> bytes);

    /** Completes the new content and flushes it to disk, without putting it in place yet. */
    bool finish();

    /** Finishes when that is not done yet, then renames the new content over the target. */
    bool putInPlace();

    /** Why the content could not be written or put in place; nothing while all went well. */
    std::error_code getError() const noexcept;

private:
    std::filesystem::path target;
    std::unique_ptr<NewFile> temporary;
    std::error_code renameError;
    bool finished = false, placed = false;
};

/** Puts `bytes` in place of `target` through a FileReplacement; false, with `error` saying why when given, when it
    could not. Any thread. */
bool replaceFile (const std::filesystem::path& target, std::span<const std::byte> bytes, bool ownerOnly,
                  std::error_code* error = nullptr);

/** Removes the temporary files that interrupted replacements of `target` left beside it (a process killed
    meanwhile), once they were last changed at least `gracePeriod` ago: a younger one may be another writer's,
    still at work. Only plain files are removed. Any thread. */
void removeStaleTemporaryFiles (const std::filesystem::path& target, std::chrono::milliseconds gracePeriod);
} // namespace tessary::platform
