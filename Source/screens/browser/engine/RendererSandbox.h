#pragma once

#include <string>

namespace tessary
{
/** WebKit's sandbox for the page's renderer (bubblewrap), as the page engine prepares it, checks for it before
    the first renderer starts, and clears up after it.

    Making it needs namespaces of the renderer's own, which some machines refuse (user namespaces turned off or
    too few, a chroot, a container that forbids them). WebKit ends the whole engine when it cannot make the
    sandbox, with words of its own that say neither why nor what to do: the engine tries one out first, and
    where WebKit's own fails all the same, adds what to do. Whoever starts the application may run pages
    without the sandbox through WebKit's own variable offVariable, at their own risk.

    WebKit's launcher binds into the sandbox the engine's cache home whole (read-write), and fonts, themes and
    sound settings from its config and data homes: the engine keeps those homes inside its profile folder, so
    that no folder of the user's is bound. */
class RendererSandbox
{
public:
    static constexpr const char* program = "/usr/bin/bwrap";
    static constexpr const char* offVariable = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS";

    /** Makes folders inside `profileFolder` the cache, config and data homes of this process and of what it
        starts. Before anything reads them: before GTK starts, while the process has one thread. */
    static void keepHomesInside (const std::string& profileFolder);

    /** From now on, when WebKit ends the engine because it could not start a renderer in the sandbox, the
        standard error says first how to show pages without it. Once, before GTK starts. */
    static void explainWebKitsFailure();

    /** The exit status of what cannot make the sandbox (127: its program is missing), 0 when it can. Makes one
        as WebKit does, in this process's group, around a program that ends at once; the sandbox's program says
        on the standard error why it could not. Blocks until that has ended. */
    static int tryOut();

    /** Whether the variable turns the sandbox off, as WebKit reads it: set to anything but "0". */
    static bool isTurnedOff();

    /** For the standard error: why pages are not shown, and how to show them without the sandbox. */
    static std::string describeFailure (int status);

    /** For the standard error: that pages run without the sandbox. */
    static std::string describeTurnedOff();

    /** Removes the folders that WebKit's launcher made for the sandboxes of this process's renderers, which it
        leaves behind. At the engine's end, once its view is gone. */
    static void removeLeftovers();
};
} // namespace tessary
