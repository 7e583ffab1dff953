#pragma once

#include <string>

namespace tessary
{
/** Where the web-service client finds its configuration. Each value comes from the settings file of the
    platform layer (key = value lines); the environment variables named below take precedence, so the local
    service and the tests can point a process at themselves without touching the machine's settings.

    | value                 | environment             | settings key          | when neither is set          |
    |-----------------------|-------------------------|-----------------------|------------------------------|
    | service base address  | TESSARY_SERVICE_URL     | ServiceUrl            | defaultServiceUrl            |
    | extra trusted CA file | TESSARY_CA_FILE         | CaFile                | none (system store only)     |
    | application's key     |                         | AppClientKey          | empty                        |
    | library's key         |                         | LibraryClientKey      | empty                        |
    | internet probe page   | TESSARY_PROBE_URL       | InternetProbeUrl      | see getInternetProbeUrl      |
    | installer signing key |                         | UpdatePublicKeyFile   | none: no installer is started|
*/

/** Until a service address is configured, nothing leaves the machine for a real host: the built-in address is
    a reserved name that never resolves, so every request fails as it would without a network. */
inline constexpr const char* defaultServiceUrl = "https://service.kavrel.example/";

/** The public page the internet probe reads once a service address is configured. */
inline constexpr const char* publicProbeUrl = "https://www.debian.org/";

/** The probe's page while no service address is configured: reserved like defaultServiceUrl. */
inline constexpr const char* unconfiguredProbeUrl = "https://probe.kavrel.example/";

/** The service's base address; always ends in "/". */
std::string getServiceBaseUrl();
std::string getCaFile();
std::string getAppClientKey();
std::string getLibraryClientKey();

/** The configured probe page; else publicProbeUrl when a service address is configured, unconfiguredProbeUrl
    when none is. */
std::string getInternetProbeUrl();
std::string getUpdatePublicKeyFile();
} // namespace tessary
