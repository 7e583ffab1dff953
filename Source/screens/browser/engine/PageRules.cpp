#include "screens/browser/engine/PageRules.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tessary
{
namespace
{
/** The scheme of `address` in lower case; empty when it has none (RFC 3986: a letter, then letters, digits,
    "+", "-" or ".", then ":"). */
std::string schemeOf (std::string_view address)
{
    const auto colon = address.find (':');

    if (colon == std::string_view::npos || colon == 0 || ! std::isalpha (static_cast<unsigned char> (address.front())))
        return {};

    std::string scheme;

    for (const auto c : address.substr (0, colon))
    {
        if (! std::isalnum (static_cast<unsigned char> (c)) && c != '+' && c != '-' && c != '.')
            return {};

        scheme += static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
    }

    return scheme;
}

bool isWebAddress (std::string_view address)
{
    const auto scheme = schemeOf (address);
    const auto rest = address.substr (std::min (scheme.size() + 1, address.size()));
    return (scheme == "http" || scheme == "https") && rest.size() > 2 && rest.substr (0, 2) == "//";
}

bool isMailAddress (std::string_view address)
{
    return schemeOf (address) == "mailto" && address.size() > std::string_view ("mailto:").size();
}

/** What lives inside the page and is never fetched from anywhere else. */
bool isInsideThePage (std::string_view address)
{
    const auto scheme = schemeOf (address);
    return scheme == "about" || scheme == "data" || scheme == "blob";
}
} // namespace

void PageRules::noteUserInput()
{
    unusedAsking = true;
}

void PageRules::noteApplicationRequest (std::string address)
{
    applicationRequest = std::move (address);
}

PageRules::Verdict PageRules::forNavigation (std::string_view address, bool byUser, bool redirect)
{
    // What stays inside the page, or is refused anyway, leaves every asking as it was.
    if (isInsideThePage (address))
        return Verdict::follow;

    const bool web = isWebAddress (address);

    if (! web && ! isMailAddress (address))
        return Verdict::refuse;

    const bool asked = redirect ? askedAnswer.has_value() : takeAsking (address, byUser);
    askedAnswer.reset();

    if (! web)
        return asked ? Verdict::openOutside : Verdict::refuse;

    if (asked)
        askedAnswer = std::string (address);

    return Verdict::follow;
}

PageRules::Verdict PageRules::forNewWindow (std::string_view address, bool byUser)
{
    return byUser && isOpenableOutside (address) && std::exchange (unusedAsking, false) ? Verdict::openOutside
                                                                                      : Verdict::refuse;
}

bool PageRules::isOpenableOutside (std::string_view address)
{
    return isWebAddress (address) || isMailAddress (address);
}

PageRules::Verdict PageRules::forUnshowable (std::string_view address)
{
    if (! isAskedAnswer (address))
        return Verdict::refuse;

    askedAnswer.reset();
    return Verdict::openOutside;
}

void PageRules::noteShowable (std::string_view address)
{
    if (isAskedAnswer (address))
        askedAnswer.reset();
}

bool PageRules::takeAsking (std::string_view address, bool byUser)
{
    // The navigation that the application's request starts is the next one decided; a repeat of the navigation
    // whose answer is still awaited keeps its asking, and uses none.
    const bool byApplication = applicationRequest.has_value() && *applicationRequest == address;
    applicationRequest.reset();

    if (byApplication || isAskedAnswer (address))
        return true;

    return byUser && std::exchange (unusedAsking, false);
}

bool PageRules::isAskedAnswer (std::string_view address) const
{
    return askedAnswer.has_value() && *askedAnswer == address;
}
} // namespace tessary
