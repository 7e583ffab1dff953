/*
 * Picks the interface language, makes its embedded translation current and builds the texts that
 * screens show. A language text becomes a LanguageId number, the number selects one of the
 * embedded UTF-8 tables, and installTranslation hands the parsed table to juce::LocalisedStrings,
 * which is state shared by the whole process. getLocalisedTextWithArguments reads that state
 * through juce::translate, so a text looked up before any translation is installed starts out as
 * its key.
 */
#include "localisation/Localisation.h"

#include "platform/system/Settings.h"
#include "platform/system/SystemLocale.h"
#include "state/AppKeys.h"

#include <array>
#include <utility>

namespace tessary::TranslationData
{
extern const char english[];
extern const std::size_t englishSize;
extern const char japanese[];
extern const std::size_t japaneseSize;
extern const char spanish[];
extern const std::size_t spanishSize;
extern const char german[];
extern const std::size_t germanSize;
extern const char french[];
extern const std::size_t frenchSize;
} // namespace tessary::TranslationData

namespace tessary
{
namespace
{
// The size has to fit an int: JUCE takes a negative length to mean that the text runs to its
// terminating null.
juce::String fromUtf8 (const char* data, std::size_t size)
{
    return juce::String::fromUTF8 (data, static_cast<int> (size));
}
} // namespace

int languageFromText (const juce::String& text)
{
    const auto upper = toUpperCaseWithAccents (text);
    int language = LanguageId::english;

    // Separate tests rather than an else chain, so a later match overrides an earlier one: "de-FR"
    // is first set to German and ends as French.
    if (upper.contains ("JA"))
        language = LanguageId::japanese;
    if (upper.contains ("ES"))
        language = LanguageId::spanish;
    if (upper.contains ("DE"))
        language = LanguageId::german;
    if (upper.contains ("FR"))
        language = LanguageId::french;

    return language;
}

int chooseDefaultLanguage (const juce::String& instLang, const juce::String& displayLanguage)
{
    return languageFromText (instLang.isNotEmpty() ? instLang : displayLanguage);
}

int chooseDefaultLanguage()
{
    const auto instLang = juce::String::fromUTF8 (platform::readSetting ("InstLang").c_str());
    const auto displayLanguage = juce::String (platform::getSystemLocale().getLanguageTag());
    return chooseDefaultLanguage (instLang, displayLanguage);
}

juce::String getTranslationResource (int languageId)
{
    using namespace TranslationData;

    switch (languageId)
    {
        case LanguageId::japanese: return fromUtf8 (japanese, japaneseSize);
        case LanguageId::spanish: return fromUtf8 (spanish, spanishSize);
        case LanguageId::german: return fromUtf8 (german, germanSize);
        case LanguageId::french: return fromUtf8 (french, frenchSize);
        default: return fromUtf8 (english, englishSize);
    }
}

void installTranslation (int languageId)
{
    if (languageId == LanguageId::rawKeys)
    {
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        return;
    }

    constexpr bool ignoreCase = false;
    // JUCE takes ownership of the new object and deletes the mappings it replaces. The constructor
    // parses the table before the swap begins.
    juce::LocalisedStrings::setCurrentMappings (
        new juce::LocalisedStrings (getTranslationResource (languageId), ignoreCase));
}

void installTranslation (const juce::ValueTree& appState)
{
    installTranslation (static_cast<int> (appState.getProperty (AppStateKeys::UILanguage, LanguageId::english)));
}

juce::String getLocalisedTextWithArguments (const juce::String& key, const juce::StringArray& arguments)
{
    static const juce::String placeholder ("{_}");

    auto text = juce::translate (key);

    // Tested before the arguments go in, so only the translation, or the key returned in place of
    // a missing one, can blank the text.
    if (text.endsWith ("_TOOLTIP"))
        text = {};

    auto fillFirstPlaceholder = [&text] (const juce::String& argument) {
        const int index = text.indexOf (placeholder);
        if (index >= 0)
            text = text.replaceSection (index, placeholder.length(), argument);
    };

    // With "{_} of {_}" and the arguments 2 and 5 the text becomes "2 of {_}", then "2 of 5".
    // Surplus arguments find no placeholder and are ignored.
    for (const auto& argument : arguments)
        fillFirstPlaceholder (argument);
    fillFirstPlaceholder ({});

    const int bracket = text.indexOfChar ('[');
    if (bracket >= 0)
        text = text.substring (0, bracket);

    return text.replace (placeholder, {});
}

juce::String toUpperCaseWithAccents (const juce::String& text)
{
    // A table, because no single offset fits: é goes from 0xE9 to 0xC9, 0x20 lower, but ÿ goes up
    // to 0x178 and œ moves by one. Keep the array size equal to the number of pairs, since a
    // larger one adds pairs of zeros.
    static constexpr std::array<std::pair<juce::juce_wchar, juce::juce_wchar>, 22> capitals { {
        { 0x00E1, 0x00C1 }, { 0x00E0, 0x00C0 }, { 0x00E2, 0x00C2 }, { 0x00E4, 0x00C4 }, { 0x00E9, 0x00C9 },
        { 0x00E8, 0x00C8 }, { 0x00EA, 0x00CA }, { 0x00EB, 0x00CB }, { 0x00ED, 0x00CD }, { 0x00EE, 0x00CE },
        { 0x00EF, 0x00CF }, { 0x00F3, 0x00D3 }, { 0x00F4, 0x00D4 }, { 0x00F6, 0x00D6 }, { 0x00FA, 0x00DA },
        { 0x00F9, 0x00D9 }, { 0x00FB, 0x00DB }, { 0x00FC, 0x00DC }, { 0x00FF, 0x0178 }, { 0x00F1, 0x00D1 },
        { 0x0153, 0x0152 }, { 0x00E7, 0x00C7 },
    } };

    auto result = text.toUpperCase();
    for (const auto& [lower, upper] : capitals)
        result = result.replaceCharacter (lower, upper);
    return result;
}
} // namespace tessary
