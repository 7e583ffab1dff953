#pragma once

#include <string>
#include <string_view>

namespace tessary::platform
{
/** The user's language and country as the POSIX locale variables name them ("ja_JP.UTF-8" gives "ja" and
    "JP"). Both are empty for the "C" and "POSIX" locales and when no variable is set; the territory is empty
    also for a locale without one ("de"). */
struct SystemLocale
{
    std::string language;  // ISO 639 code in lower case
    std::string territory; // ISO 3166 two-letter code in upper case

    /** The language as a language tag: "ja-JP", "de" without a territory, "" without a language. */
    std::string getLanguageTag() const;
};

/** The language and territory of one locale name ("en_US.UTF-8@euro" gives "en" and "US"); empty parts for
    "C", "POSIX", "C.UTF-8", an empty name and anything that does not have the form language[_TERRITORY]. */
SystemLocale parseLocaleName (std::string_view name);

/** Reads the locale variables now, each part from the first variable that is set and not empty, as the C
    library does: the language from LC_ALL, LC_MESSAGES, LANG; the territory from LC_ALL, LC_CTYPE, LANG.
    Only reads the environment (the process locale is never changed). */
SystemLocale readSystemLocale();

/** The locale as the first call in this process read it (readSystemLocale). The locale of a desktop session
    does not change while a program runs; the application makes the first call on the message thread before
    it starts any worker. Any thread after that. */
const SystemLocale& getSystemLocale();
} // namespace tessary::platform
