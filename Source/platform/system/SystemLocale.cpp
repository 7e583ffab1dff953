/*
 * Turns the POSIX locale variables into a language and a territory. readSystemLocale picks one
 * variable for each part, and parseLocaleName cuts its value down and normalises the case.
 * getSystemLocale keeps the first result, so later changes to the environment show only through
 * readSystemLocale.
 */
#include "platform/system/SystemLocale.h"

#include "platform/system/TextHelpers.h"

#include <algorithm>
#include <initializer_list>

namespace tessary::platform
{
namespace
{
bool isAsciiLetters (std::string_view text)
{
    return std::all_of (text.begin(), text.end(), [] (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

std::string changeCase (std::string_view text, bool upper)
{
    std::string result (text);
    for (auto& c : result)
        c = static_cast<char> (upper ? (c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c)
                                     : (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    return result;
}

/** The first of `variables` that is set and not empty, as an empty name when none is. */
std::string_view firstSetVariable (std::initializer_list<const char*> variables)
{
    for (const auto* variable : variables)
        if (const char* value = readEnvironment (variable))
            return value;

    return {};
}
} // namespace

std::string SystemLocale::getLanguageTag() const
{
    if (language.empty() || territory.empty())
        return language;

    return language + "-" + territory;
}

SystemLocale parseLocaleName (std::string_view name)
{
    // language[_territory][.codeset][@modifier]
    name = name.substr (0, name.find_first_of (".@"));

    // Without a '_' the separator is npos and substr keeps the whole name: "de" gives language
    // "de".
    const auto separator = name.find ('_');
    const auto language = name.substr (0, separator);
    const auto territory = separator == std::string_view::npos ? std::string_view() : name.substr (separator + 1);

    // "C" and "POSIX" name no language, and neither does anything that is not two or three letters.
    if (language.size() < 2 || language.size() > 3 || ! isAsciiLetters (language))
        return {};

    SystemLocale locale;
    locale.language = changeCase (language, false);

    // A territory of another form is dropped while the language stays: "es_419" gives "es" alone.
    if (territory.size() == 2 && isAsciiLetters (territory))
        locale.territory = changeCase (territory, true);

    return locale;
}

SystemLocale readSystemLocale()
{
    SystemLocale locale;
    // The first set variable decides even when it parses to nothing: LC_ALL=C leaves both parts
    // empty, whatever LANG holds.
    locale.language = parseLocaleName (firstSetVariable ({ "LC_ALL", "LC_MESSAGES", "LANG" })).language;
    locale.territory = parseLocaleName (firstSetVariable ({ "LC_ALL", "LC_CTYPE", "LANG" })).territory;
    return locale;
}

const SystemLocale& getSystemLocale()
{
    // The static is initialised once, even when several threads make the first call together.
    static const SystemLocale locale = readSystemLocale();
    return locale;
}
} // namespace tessary::platform
