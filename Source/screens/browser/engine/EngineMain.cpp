// The page engine: the process in which the application shows the in-app web page. The application starts it with
// one end of their channel as descriptor 3 and ends it by closing that channel.
#include "screens/browser/engine/PageEngine.h"

#include "platform/OwnedProcess.h"

#include <gtk/gtk.h>

#include <cstring>
#include <iostream>

namespace
{
/** --profile <folder> and --user-agent <text>; false at anything else. */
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
        else
            return false;
    }

    return true;
}
} // namespace

int main (int argc, char** argv)
{
    tessary::PageEngine::Options options;

    if (! readOptions (argc, argv, options))
    {
        std::cerr << argv[0] << ": usage: " << argv[0] << " [--profile FOLDER] [--user-agent TEXT]" << std::endl;
        return 2;
    }

    // The toolkit sees none of the application's arguments, which it could take for options of its own; its
    // window is embedded in an X11 window, so it speaks X11 whatever else the desktop offers.
    int toolkitArgc = 1;
    gdk_set_allowed_backends ("x11");

    if (! gtk_init_check (&toolkitArgc, &argv))
        return 1;

    {
        tessary::PageEngine engine (tessary::platform::PacketChannel::adopt (tessary::platform::OwnedProcess::handedDescriptorNumber),
                                    options);
        gtk_main();
    }

    return 0;
}
