/*
 * Looks DISPLAY up afresh on each call, so nothing is cached.
 */
#include "platform/NamedDisplay.h"

#include <cstdlib>

namespace tessary::platform
{
bool isADisplayNamed()
{
    const char* const named = std::getenv ("DISPLAY");
    return named != nullptr && *named != '\0';
}
} // namespace tessary::platform
