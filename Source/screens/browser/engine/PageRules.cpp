#include "screens/browser/engine/PageRules.h"

#include <algorithm>
#include <cctype>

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

PageRules::Verdict PageRules::forNavigation (std::string_view address, bool byUser)
{
    if (isWebAddress (address) || isInsideThePage (address))
        return Verdict::follow;

    return byUser && isMailAddress (address) ? Verdict::openOutside : Verdict::refuse;
}

PageRules::Verdict PageRules::forNewWindow (std::string_view address, bool byUser)
{
    return byUser && isOpenableOutside (address) ? Verdict::openOutside : Verdict::refuse;
}

bool PageRules::isOpenableOutside (std::string_view address)
{
    return isWebAddress (address) || isMailAddress (address);
}

void PageRules::noteUserRequest (std::string address)
{
    userRequests.push_back (std::move (address));

    if (userRequests.size() > rememberedRequests)
        userRequests.pop_front();
}

PageRules::Verdict PageRules::forUnshowable (std::string_view address, bool mainFrame) const
{
    const bool asked = std::find (userRequests.begin(), userRequests.end(), address) != userRequests.end();
    return mainFrame && asked && isWebAddress (address) ? Verdict::openOutside : Verdict::refuse;
}
} // namespace tessary
