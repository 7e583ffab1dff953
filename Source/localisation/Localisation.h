#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace tessary
{
/** The values of "UILanguage". Any value not listed shows English. */
struct LanguageId
{
    static constexpr int english = 1;
    static constexpr int japanese = 2;
    static constexpr int spanish = 3;
    static constexpr int german = 4;
    static constexpr int french = 5;
    static constexpr int rawKeys = 99999999; // no translation: every lookup shows its key
};

/** The language a language text names: upper-cased, then tested for "JA", "ES", "DE" and "FR" anywhere in
    it, in that order, the last match winning; English when none matches ("JAPANESE" gives Spanish,
    "Deutsch" German, "German" English). */
int languageFromText (const juce::String& text);

/** The default interface language: from `instLang` when it is not empty, else from `displayLanguage`. */
int chooseDefaultLanguage (const juce::String& instLang, const juce::String& displayLanguage);

/** The default interface language of this machine: the "InstLang" setting, else the system's display
    language. A language saved by the user wins over it (the start-up restore step). Message thread. */
int chooseDefaultLanguage();

/** The embedded translation file of a language (English for values without a file), as its text. */
juce::String getTranslationResource (int languageId);

/** Makes the translation of `languageId` the process's current one (none for LanguageId::rawKeys).
    Any thread; lookups running meanwhile see the old or the new translation, never a half-made one. */
void installTranslation (int languageId);

/** installTranslation for the "UILanguage" of `appState` (English when absent). */
void installTranslation (const juce::ValueTree& appState);

/** The localised text of `key` with `arguments` put in place, one after the other, of the first "{_}"
    left each time. A text that still ends in "_TOOLTIP" is empty, everything from the first "[" on is
    dropped (it names a link the screen places itself), and placeholders left over vanish. A key the
    translation lacks shows as itself. Any thread. */
juce::String getLocalisedTextWithArguments (const juce::String& key, const juce::StringArray& arguments);

/** getLocalisedText (LocalisationKeys::RES_FAIL_CONNECTION, supportId): the localised text of a key with
    any number of arguments (juce::String or plain ASCII text). */
template <typename... Arguments>
juce::String getLocalisedText (const juce::String& key, const Arguments&... arguments)
{
    return getLocalisedTextWithArguments (key, juce::StringArray { juce::String (arguments)... });
}

/** The program's upper-casing of texts: the framework's per-character upper-casing, then the accented
    letters of the interface languages that it may leave alone (á à â ä é è ê ë í î ï ó ô ö ú ù û ü ÿ ñ œ ç)
    replaced by their capitals. */
juce::String toUpperCaseWithAccents (const juce::String& text);
} // namespace tessary
