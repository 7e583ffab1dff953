/*
 * Looks up the service client's configuration, trying an environment variable, where one is named,
 * before the settings store, and fills in fallback addresses where the lookup gives nothing.
 * Values are looked up again on each call; nothing is cached here.
 */
#include "service/ServiceSettings.h"

#include "platform/system/Settings.h"
#include "platform/system/TextHelpers.h"

namespace tessary
{
namespace
{
std::string fromEnvironmentOrSetting (const char* variable, std::string_view key)
{
    if (variable != nullptr)
        if (const char* value = platform::readEnvironment (variable))
            return value;

    return platform::readSetting (key);
}

std::string getConfiguredServiceUrl() { return fromEnvironmentOrSetting ("TESSARY_SERVICE_URL", "ServiceUrl"); }
} // namespace

std::string getServiceBaseUrl()
{
    auto url = getConfiguredServiceUrl();

    if (url.empty())
        url = defaultServiceUrl;

    // back() needs a non-empty text, so the default must be filled in first.
    if (url.back() != '/')
        url += '/';

    return url;
}

std::string getCaFile() { return fromEnvironmentOrSetting ("TESSARY_CA_FILE", "CaFile"); }
std::string getAppClientKey() { return fromEnvironmentOrSetting (nullptr, "AppClientKey"); }
std::string getLibraryClientKey() { return fromEnvironmentOrSetting (nullptr, "LibraryClientKey"); }
std::string getUpdatePublicKeyFile() { return fromEnvironmentOrSetting (nullptr, "UpdatePublicKeyFile"); }

std::string getInternetProbeUrl()
{
    if (auto url = fromEnvironmentOrSetting ("TESSARY_PROBE_URL", "InternetProbeUrl"); ! url.empty())
        return url;

    // Tests the configured address, because getServiceBaseUrl() never returns an empty one.
    return getConfiguredServiceUrl().empty() ? unconfiguredProbeUrl : publicProbeUrl;
}
} // namespace tessary
