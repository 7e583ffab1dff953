/*
 * Both ways of starting the opener put the address through the same check first, so a refused one
 * starts no process; only startBrowserOpener hands back a watch on it.
 */
#include "platform/system/BrowserOpener.h"

namespace tessary::platform
{
namespace
{
bool isRefused (const std::string& url)
{
    return url.empty() || url.front() == '-';
}
} // namespace

bool openInBrowser (const std::string& url)
{
    return ! isRefused (url) && launchDetachedFromSearchPath (browserOpenerName, { url });
}

std::optional<ProgramWatch> startBrowserOpener (const std::string& url)
{
    if (isRefused (url))
        return std::nullopt;

    return launchWatchedFromSearchPath (browserOpenerName, { url });
}
} // namespace tessary::platform
