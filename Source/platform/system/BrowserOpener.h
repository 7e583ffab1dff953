#pragma once

#include "platform/system/ProcessLauncher.h"

#include <optional>
#include <string>

namespace tessary::platform
{
/** The desktop's program that opens an address in the user's default browser. */
inline constexpr const char* browserOpenerName = "xdg-open";

/** Asks the desktop to open `url` in the user's default browser (xdg-open), handing the address over as
    one command-line word. Refuses an empty address and one that starts with "-", which the opener would
    take for an option. Returns true once the opener has been started. Any thread. */
bool openInBrowser (const std::string& url);

/** As openInBrowser, keeping a way to learn how the opener ends: it exits with a status other than 0 when it
    could not open the address (no browser, none configured). Nothing when the address is refused or the opener
    cannot be started (not installed). The opener may run as long as the browser it starts. Any thread. */
std::optional<ProgramWatch> startBrowserOpener (const std::string& url);
} // namespace tessary::platform
