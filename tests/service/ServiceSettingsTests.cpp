// Where the service client sends its requests when nothing, the settings file or the environment names them.
#include "service/ServiceSettings.h"

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

using namespace tessary;
using tessary::test::ScopedEnvironment;

// Sets up a settings file and two environment variables for each case and reads back the service
// and probe addresses. The environment goes before the settings file, and the file before the
// built-in address. The default probe depends on the service: a configured service without a probe
// address leads to a public site, otherwise to a reserved host. A service address without a final
// slash gets one.
TEST (ServiceSettings, NothingConfiguredNamesOnlyReservedHosts)
{
    const struct
    {
        const char* name;
        const char* settingsFile;
        // No value and an empty string are separate inputs, and the first two cases expect the
        // same addresses for both.
        std::optional<std::string> serviceVariable, probeVariable;
        const char* serviceUrl;
        const char* probeUrl;
    } cases[] = {
        { "nothing configured", "", {}, {}, "https://service.kavrel.example/", "https://probe.kavrel.example/" },
        { "empty variables count as unset", "", "", "", "https://service.kavrel.example/", "https://probe.kavrel.example/" },
        { "service from the environment", "", "https://127.0.0.1:8443", {}, "https://127.0.0.1:8443/", "https://www.debian.org/" },
        { "service from the settings", "ServiceUrl = https://api.example.net/v2/\n", {}, {},
          "https://api.example.net/v2/", "https://www.debian.org/" },
        { "probe configured", "InternetProbeUrl = https://probe.example.net/\n", {}, {},
          "https://service.kavrel.example/", "https://probe.example.net/" },
        { "environment wins over settings", "ServiceUrl = https://a.example.net/\n", "https://b.example.net/",
          "https://p.example.net/", "https://b.example.net/", "https://p.example.net/" },
    };

    for (const auto& c : cases)
    {
        test::TemporaryDirectory folder;
        const auto settings = folder.path() / "settings.conf";
        // The unnamed stream is destroyed at the end of this statement, so the file is written and
        // closed before the getters run.
        std::ofstream (settings) << c.settingsFile;
        const ScopedEnvironment file ("TESSARY_SETTINGS_FILE", settings.string());
        const ScopedEnvironment service ("TESSARY_SERVICE_URL", c.serviceVariable);
        const ScopedEnvironment probe ("TESSARY_PROBE_URL", c.probeVariable);

        EXPECT_EQ (getServiceBaseUrl(), c.serviceUrl) << c.name;
        EXPECT_EQ (getInternetProbeUrl(), c.probeUrl) << c.name;
    }
}
