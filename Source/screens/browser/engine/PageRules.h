#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace tessary
{
/** What the page engine lets a page do beyond showing itself, apart from the engine that asks: every navigation
    of the page and its frames, every request for a new window, and every response or download that the page
    cannot show is judged here.

    A page shows web pages (http, https) and what lives inside it (about:, data:, blob:); it writes no file and
    starts nothing. What a user's click asks for that the page cannot show goes to the desktop instead, through
    the application's link opener: a web address of a new window, a download or a response the engine cannot
    show, and a mail address; the page stays as it was. The same without a user's click (a script's, a frame's)
    is refused, as is any other address (a local file, a program's own scheme). The application's own request
    for an address counts as the user's.

    @code
    PageRules rules;
    rules.noteUserRequest (address);
    if (rules.forUnshowable (address, true) == PageRules::Verdict::openOutside) openOutside (address);
    @endcode */
class PageRules
{
public:
    enum class Verdict
    {
        follow,     ///< the engine goes on as it would
        refuse,     ///< nothing happens: the page stays as it was
        openOutside ///< refused here, and the address goes to the desktop
    };

    /** How many of the user's latest requests are remembered for the responses that they lead to. */
    static constexpr std::size_t rememberedRequests = 16;

    /** A navigation of the page, or of a frame of it, to `address`; `byUser`: a user's click made it. */
    static Verdict forNavigation (std::string_view address, bool byUser);

    /** A request of the page to open `address` in a new window. */
    static Verdict forNewWindow (std::string_view address, bool byUser);

    /** Whether a link opener is given `address`: an absolute http, https or mailto address (scheme in any case). */
    static bool isOpenableOutside (std::string_view address);

    /** Notes that the user asked for `address`. */
    void noteUserRequest (std::string address);

    /** A response or download of `address` that the page cannot show, for the page itself (`mainFrame`) or for
        a frame of it: refused, or opened outside when it answers one of the user's latest requests. */
    Verdict forUnshowable (std::string_view address, bool mainFrame) const;

private:
    std::deque<std::string> userRequests;
};
} // namespace tessary
