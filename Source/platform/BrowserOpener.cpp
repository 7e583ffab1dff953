/*
 * Screens the address, then leaves finding and starting xdg-open to the process launcher.
 */
#include "platform/BrowserOpener.h"

#include "platform/ProcessLauncher.h"

namespace tessary::platform
{
bool openInBrowser (const std::string& url)
{
    if (url.empty() || url.front() == '-')
        return false;

    return launchDetachedFromSearchPath ("xdg-open", { url });
}
} // namespace tessary::platform
