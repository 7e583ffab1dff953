#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessary
{
/** What the page engine lets a page do beyond showing itself, apart from the engine that asks: every navigation
    of the page and its frames, every request for a new window, and every response or download that the page
    cannot show is judged here.

    A page shows web pages (http, https) and what lives inside it (about:, data:, blob:); it writes no file and
    starts nothing. What the user asks for that the page cannot show goes to the desktop instead, through the
    application's link opener: a web address of a new window, a download or a response the engine cannot show,
    and a mail address; the page stays as it was. A press of a mouse button or a key on the page is one asking,
    and one asking hands at most one address over: the first new window or mail address that WebKit says the
    user's gesture led to, or the answer to the first navigation it led to (that navigation's redirects included,
    and the navigation's repeats until it is answered). The application's request for an address is the asking of
    the navigation that it starts. Whatever comes without an asking (a script's, a timer's, a frame's, or one that
    comes after its asking was used) is refused, as is any other address (a local file, a program's own scheme).

    @code
    PageRules rules;
    rules.noteUserInput();
    if (rules.forNewWindow (address, true) == PageRules::Verdict::openOutside) openOutside (address);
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

    /** The user pressed a mouse button or a key on the page: one asking, until something uses it. */
    void noteUserInput();

    /** The application asked for `address` on the user's behalf: the next navigation, when it goes there, is
        asked for. */
    void noteApplicationRequest (std::string address);

    /** A navigation of the page, or of a frame of it, to `address`; `byUser`: WebKit says that a user's gesture
        led to it; `redirect`: it continues the navigation decided before it. */
    Verdict forNavigation (std::string_view address, bool byUser, bool redirect);

    /** A request of the page to open `address` in a new window. */
    Verdict forNewWindow (std::string_view address, bool byUser);

    /** A response or download of `address` that the page cannot show, for the page itself or a frame of it:
        opened outside when it answers the navigation that an asking led to, which it uses up. */
    Verdict forUnshowable (std::string_view address);

    /** A response of `address` that the page shows: the navigation that an asking led there is answered. */
    void noteShowable (std::string_view address);

    /** Whether a link opener is given `address`: an absolute http, https or mailto address (scheme in any case). */
    static bool isOpenableOutside (std::string_view address);

private:
    bool unusedAsking = false;
    std::optional<std::string> applicationRequest;
    std::optional<std::string> askedAnswer; ///< the web address whose answer an asking may still hand over

    bool takeAsking (std::string_view address, bool byUser);
    bool isAskedAnswer (std::string_view address) const;
};
} // namespace tessary
