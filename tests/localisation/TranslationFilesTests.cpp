/*
 * Checks the translation files of five languages, both as raw text and through
 * juce::LocalisedStrings. readEntries cuts a file into header lines and pairs of key and text by
 * its own strict rules, and the tests compare the result with expectedKeys and with the English
 * file. The last two tests load the same resources through the framework, so a file that looks
 * right as text must also translate. A new key therefore has to be added to the list and, at the
 * same position, to each file.
 */
#include "localisation/Localisation.h"
#include "state/AppKeys.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tessary;

namespace
{
// Name and country must equal the header lines of the language's file, so the codes are those the
// files use, such as "ge" for German and "jp" for Japanese.
struct Language
{
    int id;
    const char* name;
    const char* country;
};

const std::vector<Language> languages {
    { LanguageId::english, "English", "en" }, { LanguageId::japanese, "Japanese", "jp" },
    { LanguageId::spanish, "Spanish", "es" }, { LanguageId::german, "German", "ge" },
    { LanguageId::french, "French", "fr" },
};

/** Every key a translation file must hold, in file order: the constants of the key header, then the three
    that only the files name. */
const juce::StringArray& expectedKeys()
{
    // The list is built once, on first use, and lives until the program ends, so the returned
    // reference stays valid.
    static const juce::StringArray keys = [] {
        namespace L = LocalisationKeys;
        // The order counts, because the list is compared with each file position by position; a
        // constant added in the wrong place fails for each language.
        juce::StringArray list {
            L::my_account_txt,
            L::wait_txt,
            L::timeout_txt,
            L::init_txt,
            L::footer_disclaimer_txt,
            L::default_error,
            L::language_selections_txt,
            L::language_selections_txt_en,
            L::language_selections_txt_jp,
            L::language_selections_txt_de,
            L::language_selections_txt_fr,
            L::language_selections_txt_es,
            L::back_button_txt,
            L::refresh_txt,
            L::account_detail_txt,
            L::img_remaining_txt,
            L::new_image_txt,
            L::new_profile_txt,
            L::change_name_button_txt,
            L::manage_profiles_txt,
            L::profile_select_txt,
            L::update_headline_txt,
            L::update_btn_txt,
            L::forced_update_header_txt,
            L::forced_update_body_txt,
            L::forced_update_btn_txt,
            L::update_out_of_sync_txt,
            L::update_out_of_sync_btn_txt,
            L::update_bar_txt,
            L::forced_update_bar_txt,
            L::forced_update_bar_progress_txt,
            L::update_installer_started_txt,
            L::view_release_notes_txt,
            L::install_update_btn_txt,
            L::release_notes_txt,
            L::generic_release_notes,
            L::remove_profile_confirmation,
            L::change_name_headline_txt,
            L::name_placeholder_txt,
            L::change_name_btn_txt,
            L::remove_profile_btn_txt,
            L::cancel_btn_txt,
            L::name_invalid_txt,
            L::confirmation_yes,
            L::confirmation_no,
            L::selected_profile_changed_warning_txt,
            L::scan_txt,
            L::step_1_txt,
            L::step_2_txt,
            L::info_generic_txt,
            L::next_btn_txt,
            L::qr_code_alt,
            L::next_warning,
            L::exit_warning,
            L::exit_warning_btn_yes,
            L::exit_warning_btn_no,
            L::no_image_warning,
            L::qr_loading_txt,
            L::goto_webapp_txt,
            L::update_image_succ_headline_txt,
            L::update_image_succ_txt,
            L::disable_txt,
            L::enable_txt,
            L::changename_success_headline_txt,
            L::changename_success_txt,
            L::success_headline_txt,
            L::success_txt,
            L::success_title_txt,
            L::success_off_link,
            L::success_additional_info,
            L::success_listener_guidance,
            L::help_qr_txt,
            L::help_txt,
            L::watch_btn_txt,
            L::footer_terms_txt,
            L::footer_policy_txt,
            L::email_support_btn_txt,
            L::preset_eq_headline,
            L::preset_eq_bass,
            L::preset_eq_bright,
            L::preset_eq_voice,
            L::eq_none,
            L::headphone_eq_headline,
            L::ERROR_GENERIC,
            L::PC_401_7,
            L::QR_400,
            L::QR_401,
            L::QR_403,
            L::QR_500_1,
            L::HU_SU_403_1,
            L::HU_SU_403_3,
            L::HU_PU_403_2,
            L::HU_PU_403_3,
            L::HU_PU_403_4,
            L::HU_RP_200_1,
            L::HU_RP_403_1,
            L::HU_RP_403_3,
            L::ERROR_GENERIC_400,
            L::ERROR_GENERIC_403,
            L::ERROR_GENERIC_500,
            L::web_500,
            L::web_400,
            L::web_404,
            L::browser_open_failed_txt,
            L::PL_403_3,
            L::RES_FAIL_CONTACT_SUPPORT,
            L::RES_SUCCESS_GOTO_WEBAPP,
            L::RES_FAIL_GOTO_WEB,
            L::RES_FAIL_CONNECTION,
            L::RES_FAIL_GOTO_WEBAPP_PHOTO,
            L::RES_FAIL_HRTF_DOWNLOAD,
            L::RES_FAIL_HRTF_SAVE,
            L::RES_FAIL_HRTF_CORRUPT,
            L::sample_rate_error_txt,
            L::no_audio_error_txt,
            L::more_info_txt,
            L::installer_agreement,
            L::installer_game_running_error,
            L::launch_refused_title_txt,
            L::instance_data_folder_unusable_txt,
            L::instance_no_answer_txt,
            L::instance_out_of_files_txt,
            L::instance_channel_folder_txt,
            L::instance_channel_link_txt,
            L::instance_channel_pipe_txt,
            L::instance_channel_socket_txt,
            L::instance_channel_device_txt,
            L::instance_channel_foreign_txt,
            L::instance_channel_elsewhere_txt,
            L::instance_channel_unwritable_txt,
            L::close_btn_txt,
        };
        list.addArray ({ "headphone_eq_universal_open", "headphone_eq_universal_closed", "headphone_eq_universal_iem" });
        return list;
    }();
    return keys;
}

struct Entry
{
    juce::String key;
    juce::String text;
};

/** Splits a translation file into its lines without the framework's help, so the format itself is checked. */
std::vector<Entry> readEntries (const juce::String& file, juce::StringArray& headerLines)
{
    std::vector<Entry> entries;
    // The empty quote argument keeps quotation marks from joining lines, and empty lines stay as
    // tokens, so the blank third header line keeps its index.
    const auto lines = juce::StringArray::fromTokens (file, "\n", "");

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].trimCharactersAtEnd ("\r");
        // Indexes 0 to 2 are the header: language, countries and a blank line. From index 3 on
        // each line must be an entry, so a blank line further down fails the checks below.
        if (i < 3)
        {
            headerLines.add (line);
            continue;
        }

        // The search starts at 1 to pass over the opening quote, and keyEnd above 1 rules out an
        // empty key. A failed check does not stop the loop, so one run reports each bad line.
        const int keyEnd = line.indexOf (1, "\"");
        EXPECT_TRUE (line.startsWith ("\"") && keyEnd > 1) << line;
        EXPECT_TRUE (line.substring (keyEnd, keyEnd + 5) == "\" = \"") << line;
        EXPECT_TRUE (line.endsWith ("\"")) << line;
        // For "cancel_btn_txt" = "Cancel" the line has 27 characters and keyEnd is 15: the key is
        // 1 to 15, five separator characters are skipped, and the text is 20 to 26, ends excluded.
        entries.push_back ({ line.substring (1, keyEnd), line.substring (keyEnd + 5, line.length() - 1) });
    }
    return entries;
}

int countPlaceholders (const juce::String& text)
{
    int count = 0;
    // Stepping by 3 moves past the marker just found: in "a {_} b {_} c" the hits are at 2 and 8,
    // the next search gives -1, and the count is 2.
    for (int index = text.indexOf ("{_}"); index >= 0; index = text.indexOf (index + 3, "{_}"))
        ++count;
    return count;
}

juce::String bracketPart (const juce::String& text)
{
    // The part runs from the first '[' to the end of the text, not to a closing bracket, so
    // anything behind the bracket must also match English.
    const int index = text.indexOfChar ('[');
    return index < 0 ? juce::String() : text.substring (index);
}
} // namespace

TEST (TranslationFiles, HaveTheHeaderLinesCrLfEndingsAndNoFinalLineBreak)
{
    for (const auto& language : languages)
    {
        SCOPED_TRACE (language.name);
        const auto file = getTranslationResource (language.id);

        ASSERT_TRUE (file.isNotEmpty());
        // A final line break would give readEntries an extra empty line, which is not an entry.
        EXPECT_FALSE (file.endsWithChar ('\n'));
        EXPECT_FALSE (file.endsWithChar ('\r'));
        // With each CR LF pair removed, a CR or LF that is left stood alone.
        EXPECT_EQ (file.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "every line ends with CR LF";

        // readEntries appends to the list, so the exact comparison needs a new one for each
        // language.
        juce::StringArray header;
        readEntries (file, header);
        EXPECT_EQ (header, juce::StringArray ("language: " + juce::String (language.name),
                                              "countries: " + juce::String (language.country), ""));
    }
}

TEST (TranslationFiles, EveryLanguageHoldsEveryKeyInTheSameOrder)
{
    for (const auto& language : languages)
    {
        SCOPED_TRACE (language.name);
        juce::StringArray header;
        const auto entries = readEntries (getTranslationResource (language.id), header);

        juce::StringArray keys;
        for (const auto& entry : entries)
        {
            keys.add (entry.key);
            EXPECT_TRUE (entry.text.trim().isNotEmpty()) << entry.key;
            // Not even an escaped quotation mark is allowed inside a text.
            EXPECT_FALSE (entry.text.containsChar ('"')) << entry.key;
        }
        // Equality covers count and order, so a missing, extra, doubled or moved key fails.
        EXPECT_EQ (keys, expectedKeys());
    }
}

TEST (TranslationFiles, EveryLanguageKeepsThePlaceholdersAndBracketPartsOfEnglish)
{
    // Header lines pile up here over the calls, but this test does not read them.
    juce::StringArray header;
    const auto english = readEntries (getTranslationResource (LanguageId::english), header);

    for (const auto& language : languages)
    {
        SCOPED_TRACE (language.name);
        const auto entries = readEntries (getTranslationResource (language.id), header);
        // The loop reads english[i] by the index of the other file, so equal sizes must hold
        // first. Pairing by index also relies on the same key order, which the test above checks.
        ASSERT_EQ (entries.size(), english.size());

        for (size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ (countPlaceholders (entries[i].text), countPlaceholders (english[i].text)) << entries[i].key;
            EXPECT_EQ (bracketPart (entries[i].text), bracketPart (english[i].text)) << entries[i].key;
        }
    }
}

TEST (TranslationFiles, EveryKeyTranslatesThroughTheFrameworkInEveryLanguage)
{
    for (const auto& language : languages)
    {
        SCOPED_TRACE (language.name);
        const juce::LocalisedStrings strings (getTranslationResource (language.id), false);

        EXPECT_EQ (strings.getLanguageName(), juce::String (language.name));
        // translate returns the key itself when it has no entry, so a result equal to the key
        // means a missing one.
        for (const auto& key : expectedKeys())
            EXPECT_NE (strings.translate (key), key) << key;
    }
}

TEST (TranslationFiles, LanguageNamesAreTheSameInEveryFile)
{
    // Each name is written in its own language, whichever file it is read from.
    const std::vector<std::pair<const char*, const char*>> names {
        { "language_selections_txt_en", "English" }, { "language_selections_txt_jp", "日本語" },
        { "language_selections_txt_es", "Español" }, { "language_selections_txt_de", "Deutsch" },
        { "language_selections_txt_fr", "Français" },
    };

    for (const auto& language : languages)
    {
        const juce::LocalisedStrings strings (getTranslationResource (language.id), false);
        for (const auto& [key, name] : names)
            EXPECT_EQ (strings.translate (key), juce::String::fromUTF8 (name)) << language.name << " " << key;
    }
}
