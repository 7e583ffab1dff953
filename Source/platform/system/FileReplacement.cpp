/*
 * Builds the new content in a NewFile under a random dot name in the target's own folder, then
 * renames that file over the target. Control runs one way: write() as often as needed, finish(),
 * then putInPlace(), which finishes first if need be; finished and placed record how far it got
 * and tell the destructor whether a completed temporary file is left to remove. replaceFile() runs
 * the sequence in one call. removeStaleTemporaryFiles() recognises leftovers by the prefix that
 * new names also get, so both sides must share temporaryNamePrefix().
 */
#include "platform/system/FileReplacement.h"

#include "platform/system/SecureRandom.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary::platform
{
namespace
{
/** Names already taken are passed over; this many in a row are no chance but someone filling the folder. */
constexpr int maxNameAttempts = 16;

std::string temporaryNamePrefix (const std::filesystem::path& target)
{
    // For a target named tessary.dat this gives ".tessary.dat.part", to which makeTemporaryName()
    // adds 16 hex digits.
    return "." + target.filename().string() + ".part";
}

/** A name beside `target` that no earlier replacement used: 64 random bits, so that no one can put something at it
    beforehand. Empty when the system's generator cannot be read. */
std::filesystem::path makeTemporaryName (const std::filesystem::path& target)
{
    std::uint64_t number = 0;

    if (! fillRandomBytes (&number, sizeof (number)))
        return {};

    std::array<char, 17> digits {};
    std::snprintf (digits.data(), digits.size(), "%016llx", (unsigned long long) number);
    // The same folder as the target, as rename() cannot move a file to another file system.
    return target.parent_path() / (temporaryNamePrefix (target) + digits.data());
}

std::unique_ptr<NewFile> makeTemporaryFile (const std::filesystem::path& target, bool ownerOnly)
{
    std::unique_ptr<NewFile> file;

    for (int attempt = 0; attempt < maxNameAttempts; ++attempt)
    {
        const auto name = makeTemporaryName (target);

        if (name.empty())
            break;

        file = std::make_unique<NewFile> (name, ownerOnly);

        // Only a name clash is tried again; success and any other error both go back to the
        // caller, who reads the error from the NewFile. The result is null when no name could be
        // made on the first attempt.
        if (file->getError() != std::errc::file_exists)
            return file;
    }

    return file;
}
} // namespace

// The member target is declared before temporary, so it already holds the path when
// makeTemporaryFile() reads it.
FileReplacement::FileReplacement (std::filesystem::path targetIn, bool ownerOnly)
    : target (std::move (targetIn)), temporary (makeTemporaryFile (target, ownerOnly))
{
}

FileReplacement::~FileReplacement()
{
    // A finished temporary file stays unless this object removes it; an unfinished one goes with its NewFile.
    if (finished && ! placed)
        ::unlink (temporary->getPath().c_str());
}

bool FileReplacement::write (std::span<const std::byte> bytes)
{
    return temporary != nullptr && ! finished && temporary->write (bytes);
}

bool FileReplacement::finish()
{
    if (temporary == nullptr || finished)
        return finished;

    finished = temporary->finish();
    return finished;
}

bool FileReplacement::putInPlace()
{
    // A repeated call after success returns true without a second rename; when finish() fails,
    // placed is still false.
    if (placed || ! finish())
        return placed;

    if (::rename (temporary->getPath().c_str(), target.c_str()) != 0)
    {
        renameError = std::error_code (errno, std::generic_category());
        return false;
    }

    placed = true;
    return true;
}

std::error_code FileReplacement::getError() const noexcept
{
    if (temporary == nullptr)
        return std::make_error_code (std::errc::operation_not_permitted);

    // A rename is tried only after the temporary file finished without error, so the two errors
    // never compete.
    return renameError ? renameError : temporary->getError();
}

bool replaceFile (const std::filesystem::path& target, std::span<const std::byte> bytes, bool ownerOnly,
                  std::error_code* error)
{
    FileReplacement replacement (target, ownerOnly);
    const bool placed = replacement.write (bytes) && replacement.putInPlace();

    if (! placed && error != nullptr)
        *error = replacement.getError();

    return placed;
}

void removeStaleTemporaryFiles (const std::filesystem::path& target, std::chrono::milliseconds gracePeriod)
{
    const auto prefix = temporaryNamePrefix (target);
    const auto cutoff = std::chrono::system_clock::now() - gracePeriod;
    std::error_code unreadable;

    for (const auto& entry : std::filesystem::directory_iterator (target.parent_path(), unreadable))
    {
        const auto name = entry.path().filename().string();
        struct stat status {};

        // lstat() looks at the entry itself, so a link with a matching name is passed over as not
        // a plain file.
        if (name.compare (0, prefix.size(), prefix) != 0 || ::lstat (entry.path().c_str(), &status) != 0
            || ! S_ISREG (status.st_mode))
            continue;

        const auto changed = std::chrono::system_clock::from_time_t (status.st_mtim.tv_sec);

        if (changed <= cutoff)
            ::unlink (entry.path().c_str());
    }
}
} // namespace tessary::platform
