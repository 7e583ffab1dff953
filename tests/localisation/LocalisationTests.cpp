/*
 * Checks how the interface language is chosen, how a key becomes displayed text, and how accented
 * text is capitalised. The choice is tested as a plain function of a setting and a system
 * language, and through the settings file and environment it reads. The text tests first install a
 * translation into JUCE's process-wide mappings and then call getLocalisedText, so mappings left
 * behind by one test would affect the next.
 */
#include "localisation/Localisation.h"
#include "state/AppState.h"

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <fstream>
#include <string>
#include <thread>

using namespace tessary;
using tessary::test::ScopedEnvironment;
namespace L = LocalisationKeys;

namespace
{
// JUCE expects a plain char pointer to hold ASCII, so literals with accents or Japanese must go
// through fromUTF8.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** A translation installed for one test and removed after it. */
struct ScopedTranslation
{
    explicit ScopedTranslation (int language) { installTranslation (language); }
    explicit ScopedTranslation (const juce::String& fileText)
    {
        // setCurrentMappings takes ownership of the new object; false makes the key lookup
        // case-sensitive.
        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (fileText, false));
    }
    ~ScopedTranslation() { juce::LocalisedStrings::setCurrentMappings (nullptr); }
};
} // namespace

TEST (LanguageChoice, FollowsTheSettingThenTheSystemLanguageWithTheLastMatchWinning)
{
    struct Case
    {
        const char* instLang;
        const char* display;
        int expected;
    };
    // The rows fit a search for ja, es, de and fr in that order, ignoring case, where the last hit
    // wins regardless of its position: "JAPANESE" contains both JA and ES and gives Spanish, and
    // so does "ES-JA". A non-empty setting hides the display language even when nothing matches,
    // so "German" with "de-DE" falls to English. Region letters count too, hence German for
    // "en-DE".
    const std::vector<Case> cases {
        { "", "de-AT", LanguageId::german },   { "", "en-DE", LanguageId::german },
        { "", "ja-JP", LanguageId::japanese }, { "", "pt-BR", LanguageId::english },
        { "", "fr", LanguageId::french },      { "", "es-MX", LanguageId::spanish },
        { "", "", LanguageId::english },       { "JAPANESE", "fr-FR", LanguageId::spanish },
        { "Deutsch", "", LanguageId::german }, { "German", "de-DE", LanguageId::english },
        { "ja", "fr-FR", LanguageId::japanese }, { "français", "", LanguageId::french },
        { "JA-ES-DE-FR", "", LanguageId::french }, { "ES-JA", "", LanguageId::spanish },
    };

    for (const auto& c : cases)
        EXPECT_EQ (chooseDefaultLanguage (utf8 (c.instLang), c.display), c.expected)
            << "InstLang '" << c.instLang << "', display '" << c.display << "'";
}

TEST (LanguageChoice, ASavedChoiceWinsOverTheDefault)
{
    juce::ValueTree saved (appStateType);
    saved.setProperty (AppStateKeys::UILanguage, LanguageId::spanish, nullptr);

    auto state = createAppState();
    // The default would be Japanese here, so Spanish can only come from the saved tree.
    restoreProperty (state, saved, AppStateKeys::UILanguage, chooseDefaultLanguage ("JA", "ja-JP"));
    EXPECT_EQ (static_cast<int> (state[AppStateKeys::UILanguage]), LanguageId::spanish);

    auto fresh = createAppState();
    restoreProperty (fresh, {}, AppStateKeys::UILanguage, chooseDefaultLanguage ("JA", "ja-JP"));
    EXPECT_EQ (static_cast<int> (fresh[AppStateKeys::UILanguage]), LanguageId::japanese);
}

TEST (LanguageChoice, ReadsTheInstallLanguageSetting)
{
    test::TemporaryDirectory folder;
    const auto settings = folder.path() / "settings.conf";
    std::ofstream (settings) << "InstallPath = /opt/x\nInstLang = es-ES\n";
    ScopedEnvironment file ("TESSARY_SETTINGS_FILE", settings.string());

    EXPECT_EQ (chooseDefaultLanguage(), LanguageId::spanish);
}

TEST (LanguageChoice, ReadingTheSystemLanguageLeavesTheProcessLocaleAlone)
{
    test::TemporaryDirectory folder;
    ScopedEnvironment file ("TESSARY_SETTINGS_FILE", (folder.path() / "absent.conf").string());
    ScopedEnvironment locale ("LC_ALL", "C.UTF-8");

    // A null locale only queries. The result is copied because a later setlocale call may
    // overwrite the returned buffer.
    const std::string before = std::setlocale (LC_ALL, nullptr);
    const int language = chooseDefaultLanguage();
    EXPECT_EQ (std::string (std::setlocale (LC_ALL, nullptr)), before);
    EXPECT_GE (language, LanguageId::english);
    EXPECT_LE (language, LanguageId::french);
}

TEST (LocalisedText, FollowsThePlaceholderTooltipAndBracketRules)
{
    const ScopedTranslation english (LanguageId::english);

    EXPECT_EQ (getLocalisedText (L::HU_SU_403_3), "Profile does not exist. ");
    // The argument lands directly behind RESCON; with no argument the placeholder vanishes instead
    // of showing.
    EXPECT_TRUE (getLocalisedText (L::RES_FAIL_CONNECTION, "5002").endsWith ("Support ID RESCON5002"));
    EXPECT_TRUE (getLocalisedText (L::RES_FAIL_CONNECTION).endsWith ("Support ID RESCON"));
    EXPECT_TRUE (getLocalisedText (L::RES_FAIL_CONNECTION, juce::String ("AB12CD34")).endsWith ("RESCONAB12CD34"));
    EXPECT_EQ (getLocalisedText (L::no_audio_error_txt),
               "The Tessary Brevanko is not receiving an audio signal. Please enter a world and confirm that your "
               "in-game Volume Settings are not muted. Note that Tessary does not receive BGM. ");
    EXPECT_EQ (getLocalisedText (L::more_info_txt), "More Info");
    // A missing key is shown as itself, unless it ends in _TOOLTIP, which gives empty text.
    EXPECT_EQ (getLocalisedText ("no_such_key"), "no_such_key");
    EXPECT_EQ (getLocalisedText ("no_such_button_TOOLTIP"), "");
    // Text is cut at the first '[' after the placeholders are filled, so a bracket inside the
    // profile name also drops the rest of the sentence.
    EXPECT_EQ (getLocalisedText (L::selected_profile_changed_warning_txt, juce::String ("Left [ear]")),
               "Warning - Your selected profile was removed, and your profile named Left ");
}

TEST (LocalisedText, FillsPlaceholdersInTurnIncludingOnesThatArgumentsBring)
{
    const ScopedTranslation custom (juce::String ("language: Test\r\n\r\n"
                                                  "\"two\" = \"a {_} b {_} c\"\r\n"
                                                  "\"tip_TOOLTIP\" = \"x_TOOLTIP\"\r\n"
                                                  "\"plain\" = \"no place\""));

    EXPECT_EQ (getLocalisedText ("two", "1"), "a 1 b  c");
    EXPECT_EQ (getLocalisedText ("two", "1", "2"), "a 1 b 2 c");
    EXPECT_EQ (getLocalisedText ("two"), "a  b  c");
    // Each argument fills the first placeholder left at that moment: "<{_}>" brings a new one, "x"
    // fills that, and "y" takes the original second.
    EXPECT_EQ (getLocalisedText ("two", "<{_}>", "x", "y"), "a <x> b y c");
    EXPECT_EQ (getLocalisedText ("plain", "unused"), "no place");
    // The key exists, yet its text ends in _TOOLTIP, so the result is still empty.
    EXPECT_EQ (getLocalisedText ("tip_TOOLTIP"), "");
}

TEST (LocalisedText, LanguageValuesOutsideTheTableShowEnglishAndTheRawValueShowsKeys)
{
    const std::vector<std::pair<int, juce::String>> cases {
        { 0, "Cancel" }, { 6, "Cancel" }, { -1, "Cancel" }, { LanguageId::english, "Cancel" },
        { LanguageId::german, "Abbrechen" }, { LanguageId::french, "Annuler" }, { LanguageId::spanish, "Cancelar" },
        { LanguageId::japanese, utf8 ("キャンセル") }, { LanguageId::rawKeys, "cancel_btn_txt" },
    };

    for (const auto& [language, expected] : cases)
    {
        auto state = createAppState();
        state.setProperty (AppStateKeys::UILanguage, language, nullptr);
        const ScopedTranslation scoped (language);
        installTranslation (state);
        EXPECT_EQ (getLocalisedText (L::cancel_btn_txt), expected) << language;
    }

    // German is installed first so that English can only come from the second call.
    const ScopedTranslation absent (LanguageId::german);
    installTranslation (createAppState());
    EXPECT_EQ (getLocalisedText (L::cancel_btn_txt), "Cancel") << "no UILanguage reads as English";
}

TEST (LocalisedText, LookupsOnWorkersWhileTheLanguageChanges)
{
    std::atomic<bool> stop { false };
    std::atomic<int> lookups { 0 };
    std::vector<std::thread> workers;
    // Installed before the workers start, so that no lookup sees bare keys.
    installTranslation (LanguageId::english);

    for (int t = 0; t < 2; ++t)
        workers.emplace_back ([&] {
            while (! stop)
            {
                const auto text = getLocalisedText (L::RES_FAIL_CONNECTION, "5002");
                EXPECT_TRUE (text.contains ("RESCON5002")) << text;
                ++lookups;
            }
        });

    for (int i = 0; i < 25; ++i)
        installTranslation (1 + i % 5);

    // The installs may finish before the workers have run, so the test waits for 20 lookups.
    while (lookups < 20)
        std::this_thread::yield();
    stop = true;
    // Workers must end before the mappings are removed, or a lookup could return the key and fail
    // its check.
    for (auto& worker : workers)
        worker.join();
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}

TEST (UpperCase, CapitalisesTheAccentedLettersOfTheInterfaceLanguages)
{
    // The capitals of ÿ and œ do not lie 0x20 below them as with the other accented letters: ÿ is
    // U+00FF, but Ÿ is U+0178. Text without letter case passes unchanged.
    const std::vector<std::pair<const char*, const char*>> cases {
        { "français", "FRANÇAIS" },
        { "español", "ESPAÑOL" },
        { "ÿ", "Ÿ" },
        { "œuvre", "ŒUVRE" },
        { "áàâäéèêëíîïóôöúùûüÿñœç", "ÁÀÂÄÉÈÊËÍÎÏÓÔÖÚÙÛÜŸÑŒÇ" },
        { "Scan this QR code", "SCAN THIS QR CODE" },
        { "日本語", "日本語" },
        { "", "" },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (toUpperCaseWithAccents (utf8 (text)), utf8 (expected)) << text;
}
