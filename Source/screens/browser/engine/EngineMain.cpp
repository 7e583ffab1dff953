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

namespace
{
bool readNumber (const char* text, unsigned int& number)
{
    const auto* end = text + std::strlen (text);
    const auto [stop, error] = std::from_chars (text, end, number);
    return error == std::errc() && stop == end && number > 0;
}

/** --profile <folder> (the page's profile, and the engine's cache, config and data homes; without it, the
    user's), --user-agent <text> and --memory-limit-mb <megabytes>; false at anything else. */
bool readOptions (int argc, char** argv, tessary::PageEngine::Options& options)
{
    for (int index = 1; index < argc; index += 2)
    {
        if (index + 1 >= argc)
            return false;

        if (std::strcmp (argv[index], "--profile") == 0)
            options.profileFolder = argv[index + 1];
        else if (std::strcmp (argv[index], "--user-agent") == 0)
            options.userAgent = argv[index + 1];
        else if (std::strcmp (argv[index], "--memory-limit-mb") != 0 || ! readNumber (argv[index + 1], options.memoryLimitMB))
            return false;
    }

    return true;
}

/** Whether the page's renderer may start: with its sandbox, or without it where whoever started the application
    turned it off. Says on the standard error when pages run without it, or cannot run. */
int checkSandbox()
{
    if (tessary::RendererSandbox::isTurnedOff())
    {
        std::cerr << tessary::RendererSandbox::describeTurnedOff() << std::flush;
        return 0;
    }

    const auto failure = tessary::RendererSandbox::tryOut();

    if (failure != 0)
        std::cerr << tessary::RendererSandbox::describeFailure (failure) << std::flush;

    return failure;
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
                  << std::endl;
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

    options.sandboxFailure = checkSandbox();

    {
        tessary::PageEngine engine (tessary::EngineChannel (std::move (channel)), options);
        gtk_main();
    }

    tessary::RendererSandbox::removeLeftovers();
    return 0;
}
