/*
 * Fills in the client, product and device fields that the application's requests share, reading
 * each source while the context is constructed. A context that already exists therefore does not
 * pick up a later change of the settings or the system locale by itself.
 */
#include "service/AppRequestContext.h"

#include "core/AppInfo.h"
#include "service/ServiceSettings.h"
#include "kavrel_uniqueid/uniqueid/MachineIdentity.h"

namespace tessary
{
AppRequestContext::AppRequestContext()
{
    base_url = getServiceBaseUrl();
    client_name = appClientName;
    client_key = getAppClientKey();
    product_name = serviceProductName;
    product_version = applicationVersion;
    device_id = getDeviceId();
    cpu_model = juce::SystemStats::getCpuModel();
    cpu_vendor = juce::SystemStats::getCpuVendor();
    os_name = juce::SystemStats::getOperatingSystemName();
    // The service knows desktop clients by this text; the operating system travels in os_name.
    device_type = "Windows (Desktop)";
    user_region = getUserRegion (platform::getSystemLocale());
}

// A territory such as "DE" is passed on as it stands; the fallback applies to an empty one only.
juce::String getUserRegion (const platform::SystemLocale& locale)
{
    return locale.territory.empty() ? juce::String ("US") : juce::String (locale.territory);
}
} // namespace tessary
