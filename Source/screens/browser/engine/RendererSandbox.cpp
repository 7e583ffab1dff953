#include "screens/browser/engine/RendererSandbox.h"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <utility>
#include <vector>

namespace tessary
{
namespace
{
constexpr int missingProgramStatus = 127;

/** The homes that WebKit's launcher binds from, and the folders of the profile that stand for them. */
constexpr std::pair<const char*, const char*> homes[] = {
    { "XDG_CACHE_HOME", "Homes/cache" },
    { "XDG_CONFIG_HOME", "Homes/config" },
    { "XDG_DATA_HOME", "Homes/data" },
};

/** How WebKit begins the fatal error with which it ends the engine when its launcher could not start a
    renderer (the sandbox's program failed before the renderer ran). */
constexpr std::string_view launchFailure = "readPIDFromPeer";

std::string howToRunWithoutIt()
{
    return std::string ("To show pages without the sandbox, at your own risk, start the application with ")
           + RendererSandbox::offVariable + "=1.\n";
}

bool isLaunchFailure (const GLogField* fields, gsize count)
{
    for (gsize index = 0; index < count; ++index)
    {
        if (std::string_view (fields[index].key) != "MESSAGE" || fields[index].length != -1)
            continue;

        const std::string_view message = static_cast<const char*> (fields[index].value);
        return message.substr (0, launchFailure.size()) == launchFailure;
    }

    return false;
}

GLogWriterOutput writeLog (GLogLevelFlags level, const GLogField* fields, gsize count, gpointer)
{
    // Before WebKit's words: writing them ends the process.
    if ((level & G_LOG_LEVEL_ERROR) != 0 && isLaunchFailure (fields, count))
        std::cerr << "tessary-browser-engine: pages are not shown: WebKit could not start their renderer in its sandbox"
                     " (its words follow). "
                  << howToRunWithoutIt() << std::flush;

    return g_log_writer_default (level, fields, count, nullptr);
}

/** This process's id, as WebKit names the folders of its renderers' sandboxes. */
long ownProcessId()
{
    GCredentials* credentials = g_credentials_new();
    const long id = g_credentials_get_unix_pid (credentials, nullptr);
    g_object_unref (credentials);
    return id;
}
} // namespace

void RendererSandbox::keepHomesInside (const std::string& profileFolder)
{
    for (const auto& [variable, folder] : homes)
        g_setenv (variable, (std::filesystem::path (profileFolder) / folder).c_str(), TRUE);
}

void RendererSandbox::explainWebKitsFailure()
{
    g_log_set_writer_func (writeLog, nullptr, nullptr);
}

int RendererSandbox::tryOut()
{
    // The namespaces that WebKit asks for its renderer where the page is shown in an X11 window (the host's IPC
    // namespace stays shared there), and a root that holds the program run inside.
    const char* arguments[] = { program,   "--unshare-pid", "--unshare-uts", "--unshare-net", "--ro-bind", "/", "/",
                                "--proc", "/proc",         "--dev",         "/dev",          "--",        "/bin/true",
                                nullptr };
    int waitStatus = 0;
    GError* error = nullptr;

    if (! g_spawn_sync (nullptr, const_cast<char**> (arguments), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                        nullptr, &waitStatus, &error))
    {
        g_error_free (error);
        return missingProgramStatus;
    }

    if (g_spawn_check_wait_status (waitStatus, &error))
        return 0;

    const int status = error->domain == G_SPAWN_EXIT_ERROR ? error->code : missingProgramStatus;
    g_error_free (error);
    return status;
}

bool RendererSandbox::isTurnedOff()
{
    const auto* value = std::getenv (offVariable);
    return value != nullptr && std::string_view (value) != "0";
}

std::string RendererSandbox::describeFailure (int status)
{
    const std::string reason = status == missingProgramStatus ? std::string (program) + " is not installed"
                                                              : std::string (program) + " could not make it (exit status "
                                                                    + std::to_string (status) + ", its reason above)";

    return "tessary-browser-engine: pages are not shown: their renderer runs in WebKit's sandbox, and " + reason + ". "
           + howToRunWithoutIt();
}

std::string RendererSandbox::describeTurnedOff()
{
    return std::string ("tessary-browser-engine: ") + offVariable + " is set: pages run without WebKit's sandbox.\n";
}

void RendererSandbox::removeLeftovers()
{
    // WebKit's launcher names them webkit-<the engine's process id>-<a number>.
    const std::filesystem::path folder = std::filesystem::path (g_get_user_runtime_dir()) / ".flatpak";
    const auto prefix = "webkit-" + std::to_string (ownProcessId()) + "-";
    std::vector<std::filesystem::path> leftovers;
    std::error_code error;

    for (std::filesystem::directory_iterator entry (folder, error), end; ! error && entry != end; entry.increment (error))
        if (entry->path().filename().string().rfind (prefix, 0) == 0)
            leftovers.push_back (entry->path());

    for (const auto& leftover : leftovers)
        std::filesystem::remove_all (leftover, error);
}
} // namespace tessary
