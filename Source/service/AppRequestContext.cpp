#include "service/AppRequestContext.h"

#include "core/AppInfo.h"
#include "service/ServiceSettings.h"
#include "kavrel_uniqueid/uniqueid/MachineIdentity.h"

#include <clocale>
#include <string>

namespace tessary
{
namespace
{
/** The framework reads the region through setlocale (LC_ALL, ""), which races with any other thread doing the
    same and leaves the process locale changed. The region does not change while the program runs, so it is
    read once, with the locale put back. */
const juce::String& getUserRegionOnce()
{
    static const juce::String region = []
    {
        const char* current = std::setlocale (LC_ALL, nullptr);
        const std::string saved = current != nullptr ? current : "C";
        auto text = juce::SystemStats::getUserRegion();
        std::setlocale (LC_ALL, saved.c_str());
        return text;
    }();

    return region;
}
} // namespace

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
    user_region = getUserRegionOnce();

    if (user_region.isEmpty())
        user_region = "US";
}
} // namespace tessary
