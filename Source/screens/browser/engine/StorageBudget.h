#pragma once

#include <cstdint>
#include <filesystem>

namespace tessary
{
/** How much a page may keep in the engine's profile, which lies in the user's data folder: a page writes its
    storage (databases, caches of its own, local storage) without any asking, so without a bound one page
    fills the disk, and the application's own files can no longer be saved.

    WebKit refuses a site's storage beyond a share of the volume that holds the profile; the shares are worked
    out here from the budgets below. Not every write is counted by WebKit (its databases' blobs are not): the
    profile's size, measured apart from WebKit's HTTP cache (which WebKit keeps within its own capacity), is the
    bound that holds whatever the page does.

    @code
    const auto siteShare = StorageBudget::shareOf (StorageBudget::siteBytes, profileFolder);
    if (StorageBudget::sizeOf (profileFolder) > StorageBudget::profileBytes) stopThePage();
    @endcode */
struct StorageBudget
{
    static constexpr std::uint64_t mebibyte = 1024 * 1024;

    /** What one site may store, and what all sites together may, before WebKit refuses more. */
    static constexpr std::uint64_t siteBytes = 100 * mebibyte;
    static constexpr std::uint64_t allSitesBytes = 256 * mebibyte;

    /** What the profile may hold besides the HTTP cache, whatever WebKit counts. */
    static constexpr std::uint64_t profileBytes = 512 * mebibyte;

    /** The folder of WebKit's HTTP cache, below the profile's cache folder. */
    static constexpr const char* httpCacheFolder = "WebKitCache";

    /** `bytes` as a share (0 to 1) of the capacity of the volume that holds `folder`, or of the nearest folder
        above it that exists; 1 when the volume cannot be asked. */
    static double shareOf (std::uint64_t bytes, const std::filesystem::path& folder);

    /** The bytes of the plain files inside `folder`, at any depth, apart from those below folders named
        httpCacheFolder; links are not followed. */
    static std::uint64_t sizeOf (const std::filesystem::path& folder);
};
} // namespace tessary
