#pragma once

#include <string>

namespace tessary::platform
{
/** Asks the desktop to open `url` in the user's default browser (xdg-open), handing the address over as
    one command-line word. Refuses an empty address and one that starts with "-", which the opener would
    take for an option. Returns true once the opener has been started. Any thread. */
bool openInBrowser (const std::string& url);
} // namespace tessary::platform
