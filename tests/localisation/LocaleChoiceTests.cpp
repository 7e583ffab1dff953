// The interface language and the region sent to the service, as the user's locale variables name them.
#include "localisation/Localisation.h"
#include "platform/system/SystemLocale.h"
#include "service/AppRequestContext.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>
#include <vector>

using namespace tessary;
using tessary::test::ScopedEnvironment;

namespace
{
using Variable = std::optional<std::string>; // nullopt: unset

// One row: the four variables in the order the table lists them, then the expected language and
// region. An unset variable ({}) and one set to an empty string ("") are distinct inputs, though
// the table expects the same result from both.
struct LocaleCase
{
    const char* name;
    Variable lcAll, lcMessages, lcCtype, lang;
    int language;
    const char* region;
};

// The rows fix the precedence. A non-empty LC_ALL decides both results, otherwise LC_MESSAGES
// decides the language and LC_CTYPE the region, and LANG fills in for either. With
// LC_MESSAGES=fr_FR.UTF-8 and LANG=en_GB.UTF-8 the result is French with region GB. A name without
// a territory falls back to US.
const std::vector<LocaleCase> localeCases {
    { "en_US", {}, {}, {}, "en_US.UTF-8", LanguageId::english, "US" },
    { "en_US without codeset", {}, {}, {}, "en_US", LanguageId::english, "US" },
    { "en_GB", {}, {}, {}, "en_GB.UTF-8", LanguageId::english, "GB" },
    { "ja_JP", {}, {}, {}, "ja_JP.UTF-8", LanguageId::japanese, "JP" },
    { "ja_JP other codeset", {}, {}, {}, "ja_JP.eucJP", LanguageId::japanese, "JP" },
    { "es_ES", {}, {}, {}, "es_ES.UTF-8", LanguageId::spanish, "ES" },
    { "es_ES@euro", {}, {}, {}, "es_ES@euro", LanguageId::spanish, "ES" },
    { "es_MX", {}, {}, {}, "es_MX", LanguageId::spanish, "MX" },
    { "de_DE", {}, {}, {}, "de_DE.UTF-8", LanguageId::german, "DE" },
    { "de_DE@euro", {}, {}, {}, "de_DE@euro", LanguageId::german, "DE" },
    { "de_AT with codeset and modifier", {}, {}, {}, "de_AT.UTF-8@euro", LanguageId::german, "AT" },
    { "fr_FR", {}, {}, {}, "fr_FR", LanguageId::french, "FR" },
    { "fr_FR@euro", {}, {}, {}, "fr_FR.ISO-8859-15@euro", LanguageId::french, "FR" },
    { "fr_CA", {}, {}, {}, "fr_CA.UTF-8", LanguageId::french, "CA" },
    { "C", {}, {}, {}, "C", LanguageId::english, "US" },
    { "C.UTF-8", {}, {}, {}, "C.UTF-8", LanguageId::english, "US" },
    { "POSIX", {}, {}, {}, "POSIX", LanguageId::english, "US" },
    { "nothing set", {}, {}, {}, {}, LanguageId::english, "US" },
    { "everything empty", "", "", "", "", LanguageId::english, "US" },
    { "language without territory", {}, {}, {}, "de", LanguageId::german, "US" },
    { "not a locale name", {}, {}, {}, "/usr/share/locale/xx", LanguageId::english, "US" },
    { "LC_ALL wins over LANG", "ja_JP.UTF-8", {}, {}, "en_US.UTF-8", LanguageId::japanese, "JP" },
    { "LC_ALL=C wins over LANG", "C", {}, {}, "de_DE.UTF-8", LanguageId::english, "US" },
    { "empty LC_ALL counts as unset", "", {}, {}, "es_MX.UTF-8", LanguageId::spanish, "MX" },
    { "LC_MESSAGES gives the language only", {}, "fr_FR.UTF-8", {}, "en_GB.UTF-8", LanguageId::french, "GB" },
    { "LC_CTYPE gives the region only", {}, {}, "de_AT.UTF-8", "en_US.UTF-8", LanguageId::english, "AT" },
    { "LC_ALL wins over both", "es_ES.UTF-8", "ja_JP.UTF-8", "fr_CA.UTF-8", "en_US.UTF-8", LanguageId::spanish, "ES" },
    // The language rule reads the territory too: an English locale in Germany starts in German.
    { "en_DE", {}, {}, {}, "en_DE.UTF-8", LanguageId::german, "DE" },
};
} // namespace

TEST (LocaleChoice, LanguageAndRegionFollowTheLocaleVariables)
{
    for (const auto& c : localeCases)
    {
        // Each row sets or unsets all four variables, so the locale of the machine running the
        // tests cannot influence the result.
        const ScopedEnvironment lcAll ("LC_ALL", c.lcAll);
        const ScopedEnvironment lcMessages ("LC_MESSAGES", c.lcMessages);
        const ScopedEnvironment lcCtype ("LC_CTYPE", c.lcCtype);
        const ScopedEnvironment lang ("LANG", c.lang);

        // Reads the environment afresh for each row. getSystemLocale would not do here, because it
        // keeps returning its first answer.
        const auto locale = platform::readSystemLocale();
        EXPECT_EQ (chooseDefaultLanguage ({}, juce::String (locale.getLanguageTag())), c.language) << c.name;
        EXPECT_EQ (getUserRegion (locale), c.region) << c.name;
    }
}

// Codeset and modifier are dropped and letter case is normalised, so "EN_us" becomes "en-US". A
// bad territory costs only itself: "en_USA" still gives "en". A bad language empties everything,
// so "e1_US" loses its valid US too.
TEST (LocaleChoice, LocaleNamesSplitIntoLanguageAndTerritory)
{
    const struct
    {
        const char* name;
        const char* language;
        const char* territory;
        const char* tag;
    } cases[] = {
        { "en_US.UTF-8", "en", "US", "en-US" },
        { "EN_us", "en", "US", "en-US" },
        { "sr_RS@latin", "sr", "RS", "sr-RS" },
        { "fil_PH.UTF-8", "fil", "PH", "fil-PH" },
        { "ja", "ja", "", "ja" },
        { "de_", "de", "", "de" },
        { "en_USA", "en", "", "en" },
        { "C", "", "", "" },
        { "POSIX", "", "", "" },
        { "", "", "", "" },
        { "e1_US", "", "", "" },
        { "english_US", "", "", "" },
    };

    for (const auto& c : cases)
    {
        const auto locale = platform::parseLocaleName (c.name);
        EXPECT_EQ (locale.language, c.language) << c.name;
        EXPECT_EQ (locale.territory, c.territory) << c.name;
        EXPECT_EQ (locale.getLanguageTag(), c.tag) << c.name;
    }
}

// getSystemLocale keeps the result of its first call in the process, so this test needs to be the
// first to call it. An earlier call under another LANG would make the first expectation fail.
TEST (LocaleChoice, TheLocaleIsReadOnceAndTheProcessLocaleIsLeftAlone)
{
    const ScopedEnvironment lcAll ("LC_ALL", std::nullopt);
    const ScopedEnvironment lang ("LANG", "ja_JP.UTF-8");
    // Passing nullptr only queries the locale. The result is copied into a string because a later
    // setlocale call may overwrite the buffer it points to.
    const std::string before = std::setlocale (LC_ALL, nullptr);

    EXPECT_EQ (platform::getSystemLocale().getLanguageTag(), "ja-JP");

    // A second guard on the same variable: destruction runs in reverse order, so this one ends
    // before `lang` does.
    const ScopedEnvironment changed ("LANG", "fr_CA.UTF-8");
    EXPECT_EQ (platform::getSystemLocale().getLanguageTag(), "ja-JP") << "a desktop session's locale stays";
    // Working out the user's locale must not go through a setlocale call that changes the process,
    // since that would also alter things like the decimal separator in printf and strtod.
    EXPECT_EQ (std::string (std::setlocale (LC_ALL, nullptr)), before);
}
