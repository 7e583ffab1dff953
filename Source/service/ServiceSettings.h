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
    | internet probe page   | TESSARY_PROBE_URL       | InternetProbeUrl      | defaultInternetProbeUrl      |
    | installer signing key |                         | UpdatePublicKeyFile   | none: no installer is started|
*/
inline constexpr const char* defaultServiceUrl = "https://service.kavrel.com/";
inline constexpr const char* defaultInternetProbeUrl = "https://www.debian.org/";

/** The service's base address; always ends in "/". */
std::string getServiceBaseUrl();
std::string getCaFile();
std::string getAppClientKey();
std::string getLibraryClientKey();
std::string getInternetProbeUrl();
std::string getUpdatePublicKeyFile();
} // namespace tessary
