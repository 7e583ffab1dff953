// The page engine: the process in which the application shows the in-app web page. The application starts it with
// one end of their channel as descriptor EngineChannel::engineEndNumber, leading a process group of its own, and
// ends it by closing that channel.
#include "screens/browser/EngineChannel.h"
#include "screens/browser/engine/PageEngine.h"
#include "screens/browser/engine/RendererSandbox.h"

#include "platform/system/PacketChannel.h"
#include "platform/system/ProcessGroupEnd.h"

#include <gtk/gtk.h>

#include <charconv>
#include <cstring>
#include <iostream>
#include <string_view>

namespace
{
bool readNumber (const char* text, unsigned int& number)
{
    const auto* end = text + std::strlen (text);
    const auto [stop, error] = std::from_chars (text, end, number);
    return error == std::errc() && stop == end && number > 0;
}

/** The flag with which the application says that an engine of this run found the renderer's sandbox makeable. */
constexpr std::string_view sandboxTriedFlag = "--sandbox-tried";

/** --profile <folder> (the page's profile, and the engine's cache, config and data homes; without it, the
    user's), --user-agent <text>, --memory-limit-mb <megabytes> and --sandbox-tried; false at anything else. */
bool readOptions (int argc, char** argv, tessary::PageEngine::Options& options)
{
    for (int index = 1; index < argc; ++index)
    {
        const std::string_view option = argv[index];

        if (option == sandboxTriedFlag)
        {
            options.sandboxTriedBefore = true;
            continue;
        }

        if (++index >= argc)
            return false;

        if (option == "--profile")
            options.profileFolder = argv[index];
        else if (option == "--user-agent")
            options.userAgent = argv[index];
        else if (option != "--memory-limit-mb" || ! readNumber (argv[index], options.memoryLimitMB))
            return false;
    }

    return true;
}

/** Whether the page's renderer may start: with its sandbox, or without it where whoever started the application
    turned it off. Says on the standard error when pages run without it, or cannot run. The try-out is left out
    once the application saw one succeed in its run: should the sandbox have gone since, WebKit's own launcher
    still refuses to start the renderer without it, and the engine ends saying so. A failed try-out is tried
    again by the next engine, as the user may have mended the machine meanwhile. */
void checkSandbox (tessary::PageEngine::Options& options)
{
    if (tessary::RendererSandbox::isTurnedOff())
    {
        std::cerr << tessary::RendererSandbox::describeTurnedOff() << std::flush;
        return;
    }

    if (options.sandboxTriedBefore)
        return;

    options.sandboxFailure = tessary::RendererSandbox::tryOut();

    if (options.sandboxFailure != 0)
        std::cerr << tessary::RendererSandbox::describeFailure (options.sandboxFailure) << std::flush;
    else
        options.sandboxTriedHere = true;
}
} // namespace

int main (int argc, char** argv)
{
    // Whatever WebKit starts for the page ends with the engine's group, also when the application is killed.
    tessary::platform::endOwnGroupWithParent();
    tessary::RendererSandbox::explainWebKitsFailure();

    tessary::PageEngine::Options options;

    if (! readOptions (argc, argv, options))
    {
        std::cerr << argv[0] << ": usage: " << argv[0] << " [--profile FOLDER] [--user-agent TEXT] [--memory-limit-mb MB]"
                  << " [" << sandboxTriedFlag << "]" << std::endl;
        return 2;
    }

    if (! options.profileFolder.empty())
        tessary::RendererSandbox::keepHomesInside (options.profileFolder);

    // Closed in whatever the engine starts from here on.
    auto channel = tessary::platform::PacketChannel::adopt (tessary::EngineChannel::engineEndNumber);

    // The toolkit sees none of the application's arguments, which it could take for options of its own; its
    // window is embedded in an X11 window, so it speaks X11 whatever else the desktop offers.
    int toolkitArgc = 1;
    gdk_set_allowed_backends ("x11");

    if (! gtk_init_check (&toolkitArgc, &argv))
        return 1;

    checkSandbox (options);

    {
        tessary::PageEngine engine (tessary::EngineChannel (std::move (channel)), options);
        gtk_main();
    }

    tessary::RendererSandbox::removeLeftovers();
    return 0;
}
