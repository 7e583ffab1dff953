#include "screens/browser/engine/StorageBudget.h"

#include <algorithm>

namespace tessary
{
double StorageBudget::shareOf (std::uint64_t bytes, const std::filesystem::path& folder)
{
    std::error_code error;
    auto existing = folder;

    while (! std::filesystem::exists (existing, error) && existing.has_relative_path())
        existing = existing.parent_path();

    const auto space = std::filesystem::space (existing, error);
    if (error || space.capacity == 0)
        return 1.0;

    return std::min (1.0, double (bytes) / double (space.capacity));
}

std::uint64_t StorageBudget::sizeOf (const std::filesystem::path& folder)
{
    // WebKit adds and removes files and folders meanwhile: one that went is left out, the rest is counted, and
    // the next measure sees what is there then.
    std::uint64_t total = 0;
    std::error_code error;

    for (std::filesystem::directory_iterator entry (folder, error), end; ! error && entry != end; entry.increment (error))
    {
        std::error_code entryError;
        const auto status = entry->symlink_status (entryError);

        if (std::filesystem::is_directory (status) && entry->path().filename() != httpCacheFolder)
        {
            total += sizeOf (entry->path());
        }
        else if (std::filesystem::is_regular_file (status))
        {
            const auto size = entry->file_size (entryError);
            total += entryError ? 0 : size;
        }
    }

    return total;
}
} // namespace tessary
