#pragma once

#include "service/ServiceRequestContext.h"

namespace tessary
{
/** The desktop application's request context: its client identity from the settings (getServiceBaseUrl,
    getAppClientKey), its product name and version, and a description of this device. Callers add the
    session, profile ids, switches and language each request needs. */
struct AppRequestContext : ServiceRequestContext
{
    AppRequestContext();
};

/** The client name of the desktop application. */
inline constexpr const char* appClientName = "northgale_desktop_app";

/** The product name every request of the system sends. */
inline constexpr const char* serviceProductName = "TessaryBVCppLibrary";
} // namespace tessary
