#pragma once

#include <string>

namespace tessary
{
/** WebKit's sandbox for the page's renderer (bubblewrap), as the page engine checks for it before the first
    renderer starts: WebKit ends the whole engine when it cannot make the sandbox, without a word that says why.

    Making it needs namespaces of the renderer's own, which some machines refuse (user namespaces turned off, a
    chroot, a container that forbids them). Whoever starts the application may run pages without the sandbox
    through WebKit's own variable offVariable, at their own risk. */
class RendererSandbox
{
public:
    static constexpr const char* program = "/usr/bin/bwrap";
    static constexpr const char* offVariable = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS";

    /** The exit status of what cannot make the sandbox (127: its program is missing), 0 when it can. Makes one
        as WebKit does, around a program that ends at once; the sandbox's program says on the standard error why
        it could not. Blocks until that has ended. */
    static int tryOut();

    /** Whether the variable turns the sandbox off, as WebKit reads it: set to anything but "0". */
    static bool isTurnedOff();

    /** For the standard error: why pages are not shown, and how to show them without the sandbox. */
    static std::string describeFailure (int status);

    /** For the standard error: that pages run without the sandbox. */
    static std::string describeTurnedOff();
};
} // namespace tessary
