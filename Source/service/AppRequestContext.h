#pragma once

#include "platform/system/SystemLocale.h"
#include "service/ServiceRequestContext.h"

namespace tessary
{
/** The desktop application's request context: its client identity from the settings (getServiceBaseUrl,
    getAppClientKey), its product name and version, a description of this device and the user's country
    (getUserRegion of platform::getSystemLocale). Callers add the session, profile ids, switches and language
    each request needs. */
struct AppRequestContext : ServiceRequestContext
{
    AppRequestContext();
};

/** The country that requests name as the user's: the territory of `locale`, "US" when it names none. */
juce::String getUserRegion (const platform::SystemLocale& locale);

/** The client name of the desktop application. */
inline constexpr const char* appClientName = "northgale_desktop_app";

/** The product name every request of the system sends. */
inline constexpr const char* serviceProductName = "TessaryBVCppLibrary";
} // namespace tessary
