/*
 * Defines shared names and start values as header-only constants. State keys are juce::Identifier
 * objects, which JUCE pools so that comparing two of them is a pointer comparison; defaults and
 * translation keys are compile-time constants that need no set-up at run time. `inline` gives the
 * whole program one object per name, however many files include the header. A static object
 * defined below this include is initialised after the keys, but one that reaches them through a
 * function in another file may run before them.
 */
#pragma once

#include <juce_core/juce_core.h>

/*  The names every part of the application uses to talk through `appState`, the default values the
    start-up list restores, and the translation keys of the interface texts. Keys are addressed only
    through these constants, never through string literals scattered over the code. */

namespace tessary
{
namespace AppStateKeys
{
// Navigation and presentation
inline const juce::Identifier Visible { "Visible" };
// Identifiers are case-sensitive, and the quoted text is the property's real name. After a change
// to it, a tree saved under the old name reads as if the property were missing.
inline const juce::Identifier ViewState { "ViewState" };
// ValueTree keeps no former value, so code that wants the old view here must copy it before
// overwriting ViewState.
inline const juce::Identifier PrevViewState { "PrevViewState" };
// setRequestLanguage reads this property through the literal "UILanguage", so the two texts must
// stay equal. If they drifted apart, its lookup would find nothing, fall back to 1 and send "en"
// whatever number is stored here.
inline const juce::Identifier UILanguage { "UILanguage" };
inline const juce::Identifier UISkin { "UISkin" };

// Resources version and links (replaced by a downloaded links table)
inline const juce::Identifier ResourcesVersionURLs { "ResourcesVersionURLs" };
// Each link key in this group has a start value in AppStateDefaults under a matching name, such as
// HelpQRLink and helpQrLink; add or remove the two together.
inline const juce::Identifier TessaryLink { "TessaryLink" };
inline const juce::Identifier HelpQRLink { "HelpQRLink" };
inline const juce::Identifier HelpLink { "HelpLink" };
inline const juce::Identifier WatchButtonLink { "WatchButtonLink" };
inline const juce::Identifier TermsLink { "TermsLink" };
inline const juce::Identifier PolicyLink { "PolicyLink" };
inline const juce::Identifier HelpNoAudioLink { "HelpNoAudioLink" };

// Account and profile
inline const juce::Identifier OnboardSessionID { "OnboardSessionID" };
// When the value is a juce::var array, copies of the var share it. Changing an element in place
// notifies no listener, and setting the same array again counts as no change, so build a new array
// and set that.
inline const juce::Identifier ProfileArray { "ProfileArray" };
// The Allowed, Requested and Left keys are independent properties. The tree derives none from the
// others, so code that updates one must write the related ones itself.
inline const juce::Identifier UserHRTFsAllowed { "UserHRTFsAllowed" };
inline const juce::Identifier UserHRTFsRequested { "UserHRTFsRequested" };
inline const juce::Identifier UserHRTFsLeft { "UserHRTFsLeft" };
inline const juce::Identifier UserPullsAllowed { "UserPullsAllowed" };
inline const juce::Identifier UserPullsRequested { "UserPullsRequested" };
// A missing property cast to int gives 0, which looks the same as a stored 0. Pass getProperty a
// default, or ask hasProperty, where the difference matters.
inline const juce::Identifier UserPullsLeft { "UserPullsLeft" };
// The CurrentHRTF keys are written one at a time, and ValueTree calls its listeners during each
// write. A listener that reacts to the first change still sees the old values of the others, so
// write the property that listeners act on last.
inline const juce::Identifier CurrentHRTFIndexProfiles { "CurrentHRTFIndexProfiles" };
inline const juce::Identifier CurrentHRTFIndexURLs { "CurrentHRTFIndexURLs" };
inline const juce::Identifier CurrentHRTFName { "CurrentHRTFName" };
// Requests send ids under their own JSON names, such as "img_id" and "tessary_id", so renaming a
// key here does not alter what the service receives.
inline const juce::Identifier CurrentHRTFImageID { "CurrentHRTFImageID" };
inline const juce::Identifier CurrentHRTFTessaryID { "CurrentHRTFTessaryID" };
inline const juce::Identifier CurrentHRTFID { "CurrentHRTFID" };
inline const juce::Identifier CurrentHRTFURL { "CurrentHRTFURL" };
inline const juce::Identifier CURR_HPEQ_ID { "CURR_HPEQ_ID" };
inline const juce::Identifier CURR_PRESET_EQ_ID { "CURR_PRESET_EQ_ID" };

// Transient error texts and flags through which service calls talk to the screens
inline const juce::Identifier TEMP_ErrorCodeDLL { "TEMP_ErrorCodeDLL" };
// ValueTree is not thread-safe and calls listeners on the thread that sets the property. A service
// call running in the background must therefore pass its result to the message thread before
// writing keys that screens listen to.
inline const juce::Identifier TEMP_ErrorMessageDLL { "TEMP_ErrorMessageDLL" };
// Listeners are called only when a value changes. Writing the same error text twice in a row
// signals once; the second error is noticed only if the key was cleared or changed in between.
inline const juce::Identifier TEMP_AudioErrorMessage { "TEMP_AudioErrorMessage" };
inline const juce::Identifier TEMP_QRError { "TEMP_QRError" };
inline const juce::Identifier TEMP_ProfileUpdateErrorMessage { "TEMP_ProfileUpdateErrorMessage" };
inline const juce::Identifier TEMP_ProfileSelectionErrorMessage { "TEMP_ProfileSelectionErrorMessage" };
inline const juce::Identifier TEMP_ProfileRemovalErrorMessage { "TEMP_ProfileRemovalErrorMessage" };
// A flag that was never written reads as false, because a missing property gives a void var.
inline const juce::Identifier TEMP_ShowProfileUpdateErrorButton { "TEMP_ShowProfileUpdateErrorButton" };
inline const juce::Identifier TEMP_UserPullErrorMessage { "TEMP_UserPullErrorMessage" };
inline const juce::Identifier TEMP_NoInternetErrorMessage { "TEMP_NoInternetErrorMessage" };
/** The support code that the no-connection text was written with, so a language change keeps it. */
inline const juce::Identifier TEMP_NoInternetErrorCode { "TEMP_NoInternetErrorCode" };
inline const juce::Identifier TEMP_ErrorStatusCode { "TEMP_ErrorStatusCode" };
inline const juce::Identifier TEMP_ErrorReturnCode { "TEMP_ErrorReturnCode" };
inline const juce::Identifier TEMP_SupportID { "TEMP_SupportID" };
inline const juce::Identifier TEMP_SelectedProfileDeleted { "TEMP_SelectedProfileDeleted" };
// The lower-case letter after the prefix is part of the name, as it is in TEMP_inAppMessageQueued;
// a lookup with a capital would find a different, empty property.
inline const juce::Identifier TEMP_webViewUrl { "TEMP_webViewUrl" };
inline const juce::Identifier TEMP_inAppMessageQueued { "TEMP_inAppMessageQueued" };
inline const juce::Identifier TEMP_SkipServerCallsOnAppNavigation { "TEMP_SkipServerCallsOnAppNavigation" };

// In-app messages
inline const juce::Identifier InAppMessagesDismissed { "InAppMessagesDismissed" };

// Software update (saved, but each run starts without them)
inline const juce::Identifier SoftwareUpdateMessage { "SoftwareUpdateMessage" };
// Has no link in the tree to the language-specific keys below: changing one of those does not
// update this one.
inline const juce::Identifier SoftwareUpdateReleaseNotes { "SoftwareUpdateReleaseNotes" };
// The suffixes run in the order of the language numbers in setRequestLanguage: En for 1, Ja for 2,
// Es for 3, De for 4 and Fr for 5. A new language needs a key here as well as a case there.
inline const juce::Identifier SoftwareUpdateReleaseNotesEn { "SoftwareUpdateReleaseNotesEn" };
inline const juce::Identifier SoftwareUpdateReleaseNotesJa { "SoftwareUpdateReleaseNotesJa" };
inline const juce::Identifier SoftwareUpdateReleaseNotesEs { "SoftwareUpdateReleaseNotesEs" };
inline const juce::Identifier SoftwareUpdateReleaseNotesDe { "SoftwareUpdateReleaseNotesDe" };
inline const juce::Identifier SoftwareUpdateReleaseNotesFr { "SoftwareUpdateReleaseNotesFr" };
inline const juce::Identifier SoftwareUpdateVersionNumber { "SoftwareUpdateVersionNumber" };
inline const juce::Identifier SoftwareUpdateReleaseDate { "SoftwareUpdateReleaseDate" };
inline const juce::Identifier SoftwareUpdateURL { "SoftwareUpdateURL" };
// A ValueTree read back from XML holds its properties as text, so convert this with a cast to
// bool, which takes "1" as true and "0" as false, instead of testing isBool().
inline const juce::Identifier SoftwareUpdateRequired { "SoftwareUpdateRequired" };
inline const juce::Identifier TessaryUpdateMessage { "TessaryUpdateMessage" };

// Start-up and save control, QR window
inline const juce::Identifier TEMP_TreeIsGrown { "TEMP_TreeIsGrown" };
inline const juce::Identifier TEMP_DontSaveOnExit { "TEMP_DontSaveOnExit" };
inline const juce::Identifier TEMP_QRViewVisible { "TEMP_QRViewVisible" };
inline const juce::Identifier TEMP_QRExitWarningVisible { "TEMP_QRExitWarningVisible" };
inline const juce::Identifier TEMP_QRDialogMessage { "TEMP_QRDialogMessage" };
inline const juce::Identifier TEMP_QRDialogMessageVisible { "TEMP_QRDialogMessageVisible" };
// Writing true while the value is already true is no change and reaches no listener, so the flag
// has to return to false before it can signal again.
inline const juce::Identifier TEMP_ForceProfileSelectorUpdate { "TEMP_ForceProfileSelectorUpdate" };
inline const juce::Identifier TEMP_QRerrorMessageVisible { "TEMP_QRerrorMessageVisible" };
inline const juce::Identifier TEMP_AbortInit { "TEMP_AbortInit" };
} // namespace AppStateKeys

/** The type of the one `appState` tree. */
inline const juce::Identifier appStateType { "root" };

/** Values shared by the start-up defaults and by the parts that reset keys to them. The link hosts are
    placeholders of this build on reserved domains; a downloaded links table replaces every one of them. */
namespace AppStateDefaults
{
// Marks the absence of a session with a number, whereas the request builders test for an empty
// string. Turned into text it becomes "-1", which is not empty, and makeStatusCheckBody would send
// onboard_session_info instead of user_info; map it to an empty string before filling
// onboard_session_id.
inline constexpr int onboardSessionId = -1;
inline constexpr const char* emptyText = "";
// A text, unlike the integer -1 used for the session id, so the property holds a string from the
// start.
inline constexpr const char* resourcesVersionUrls = "-1";
// Lies below zero, so a test such as `left <= 0` would take "unknown" for "used up". Compare with
// this constant before treating the value as a count, and keep it out of sums.
inline constexpr int userPullsLeftUnknown = -999;
inline constexpr int inAppMessagesDismissed = -1;

// These links are plain ASCII, which juce::String expects of a `const char*`. A link with other
// characters needs percent-encoding or an explicit conversion from UTF-8.
inline constexpr const char* tessaryLink = "https://www.kavrel.example/pages/brevanko";
inline constexpr const char* helpQrLink =
    "https://support.kavrel.example/hc/en-us/sections/4406242547865-Help-with-submitting-an-ear-image";
inline constexpr const char* helpLink =
    "https://support.kavrel.example/hc/en-us/categories/4406235182105-Tessary-Brevanko-ZORVA-Edition";
inline constexpr const char* watchButtonLink = "https://video.kavrel.example/watch/tessary-brevanko-ear-image";
inline constexpr const char* termsLink = "https://www.kavrel.example/pages/eula";
inline constexpr const char* policyLink = "https://www.kavrel.example/privacy-policy";
inline constexpr const char* helpNoAudioLink = "https://support.kavrel.example/hc/articles/4411444086681";
} // namespace AppStateDefaults

/** The translation keys of the interface texts; each constant's value is its own name. The translation
    files also hold three keys that no code names: headphone_eq_universal_open, _closed and _iem. */
namespace LocalisationKeys
{
// Holds the lookup key, not the text to show. The constant's name, its value and the entry in each
// translation file must change together; a mismatch still compiles, because the value is just a
// string.
inline constexpr const char* my_account_txt = "my_account_txt";
inline constexpr const char* wait_txt = "wait_txt";
inline constexpr const char* timeout_txt = "timeout_txt";
inline constexpr const char* init_txt = "init_txt";
inline constexpr const char* footer_disclaimer_txt = "footer_disclaimer_txt";
inline constexpr const char* default_error = "default_error";
// This key is also the beginning of the five keys below, so search and replace by whole key, not
// by prefix.
inline constexpr const char* language_selections_txt = "language_selections_txt";
inline constexpr const char* language_selections_txt_en = "language_selections_txt_en";
// The suffix is "jp", whereas setRequestLanguage uses "ja". The key therefore cannot be formed by
// appending the request's language code: that would give language_selections_txt_ja, which is not
// defined here.
inline constexpr const char* language_selections_txt_jp = "language_selections_txt_jp";
// The order of these keys is not that of the language numbers: "de" stands third here but has
// number 4 in setRequestLanguage, where 3 is "es". Choose the key by language, not by position.
inline constexpr const char* language_selections_txt_de = "language_selections_txt_de";
inline constexpr const char* language_selections_txt_fr = "language_selections_txt_fr";
inline constexpr const char* language_selections_txt_es = "language_selections_txt_es";
inline constexpr const char* back_button_txt = "back_button_txt";
inline constexpr const char* refresh_txt = "refresh_txt";
inline constexpr const char* account_detail_txt = "account_detail_txt";
inline constexpr const char* img_remaining_txt = "img_remaining_txt";
inline constexpr const char* new_image_txt = "new_image_txt";
inline constexpr const char* new_profile_txt = "new_profile_txt";
// Distinct from change_name_btn_txt further down; the two differ only in "button" and "btn", and
// mixing them up compiles without a warning.
inline constexpr const char* change_name_button_txt = "change_name_button_txt";
inline constexpr const char* manage_profiles_txt = "manage_profiles_txt";
inline constexpr const char* profile_select_txt = "profile_select_txt";
inline constexpr const char* update_headline_txt = "update_headline_txt";
inline constexpr const char* update_btn_txt = "update_btn_txt";
inline constexpr const char* forced_update_header_txt = "forced_update_header_txt";
inline constexpr const char* forced_update_body_txt = "forced_update_body_txt";
inline constexpr const char* forced_update_btn_txt = "forced_update_btn_txt";
inline constexpr const char* update_out_of_sync_txt = "update_out_of_sync_txt";
inline constexpr const char* update_out_of_sync_btn_txt = "update_out_of_sync_btn_txt";
// The whole of this key is contained in forced_update_bar_txt, so a plain text replacement would
// alter that one too.
inline constexpr const char* update_bar_txt = "update_bar_txt";
inline constexpr const char* forced_update_bar_txt = "forced_update_bar_txt";
inline constexpr const char* forced_update_bar_progress_txt = "forced_update_bar_progress_txt";
inline constexpr const char* update_installer_started_txt = "update_installer_started_txt";
inline constexpr const char* view_release_notes_txt = "view_release_notes_txt";
inline constexpr const char* install_update_btn_txt = "install_update_btn_txt";
inline constexpr const char* release_notes_txt = "release_notes_txt";
inline constexpr const char* generic_release_notes = "generic_release_notes";
inline constexpr const char* remove_profile_confirmation = "remove_profile_confirmation";
inline constexpr const char* change_name_headline_txt = "change_name_headline_txt";
inline constexpr const char* name_placeholder_txt = "name_placeholder_txt";
inline constexpr const char* change_name_btn_txt = "change_name_btn_txt";
inline constexpr const char* remove_profile_btn_txt = "remove_profile_btn_txt";
inline constexpr const char* cancel_btn_txt = "cancel_btn_txt";
inline constexpr const char* name_invalid_txt = "name_invalid_txt";
inline constexpr const char* confirmation_yes = "confirmation_yes";
inline constexpr const char* confirmation_no = "confirmation_no";
inline constexpr const char* selected_profile_changed_warning_txt = "selected_profile_changed_warning_txt";
inline constexpr const char* scan_txt = "scan_txt";
inline constexpr const char* step_1_txt = "step_1_txt";
inline constexpr const char* step_2_txt = "step_2_txt";
inline constexpr const char* info_generic_txt = "info_generic_txt";
inline constexpr const char* next_btn_txt = "next_btn_txt";
inline constexpr const char* qr_code_alt = "qr_code_alt";
inline constexpr const char* next_warning = "next_warning";
inline constexpr const char* exit_warning = "exit_warning";
// Separate from confirmation_yes and confirmation_no, so the wording of either pair can change
// without touching the other.
inline constexpr const char* exit_warning_btn_yes = "exit_warning_btn_yes";
inline constexpr const char* exit_warning_btn_no = "exit_warning_btn_no";
inline constexpr const char* no_image_warning = "no_image_warning";
inline constexpr const char* qr_loading_txt = "qr_loading_txt";
inline constexpr const char* goto_webapp_txt = "goto_webapp_txt";
inline constexpr const char* update_image_succ_headline_txt = "update_image_succ_headline_txt";
inline constexpr const char* update_image_succ_txt = "update_image_succ_txt";
inline constexpr const char* disable_txt = "disable_txt";
inline constexpr const char* enable_txt = "enable_txt";
// Written without the underscore that change_name_headline_txt and change_name_btn_txt have; a
// search for "change_name" misses this key and the next.
inline constexpr const char* changename_success_headline_txt = "changename_success_headline_txt";
inline constexpr const char* changename_success_txt = "changename_success_txt";
inline constexpr const char* success_headline_txt = "success_headline_txt";
inline constexpr const char* success_txt = "success_txt";
inline constexpr const char* success_title_txt = "success_title_txt";
inline constexpr const char* success_off_link = "success_off_link";
inline constexpr const char* success_additional_info = "success_additional_info";
inline constexpr const char* success_listener_guidance = "success_listener_guidance";
inline constexpr const char* help_qr_txt = "help_qr_txt";
inline constexpr const char* help_txt = "help_txt";
inline constexpr const char* watch_btn_txt = "watch_btn_txt";
inline constexpr const char* footer_terms_txt = "footer_terms_txt";
inline constexpr const char* footer_policy_txt = "footer_policy_txt";
inline constexpr const char* email_support_btn_txt = "email_support_btn_txt";
inline constexpr const char* preset_eq_headline = "preset_eq_headline";
inline constexpr const char* preset_eq_bass = "preset_eq_bass";
inline constexpr const char* preset_eq_bright = "preset_eq_bright";
inline constexpr const char* preset_eq_voice = "preset_eq_voice";
inline constexpr const char* eq_none = "eq_none";
inline constexpr const char* headphone_eq_headline = "headphone_eq_headline";
inline constexpr const char* ERROR_GENERIC = "ERROR_GENERIC";
inline constexpr const char* PC_401_7 = "PC_401_7";
inline constexpr const char* QR_400 = "QR_400";
inline constexpr const char* QR_401 = "QR_401";
inline constexpr const char* QR_403 = "QR_403";
inline constexpr const char* QR_500_1 = "QR_500_1";
// The final numbers are not continuous: HU_SU_403_1 and HU_SU_403_3 exist without a HU_SU_403_2.
// Code that composes a key from numbers must be ready for a result that names no entry.
inline constexpr const char* HU_SU_403_1 = "HU_SU_403_1";
inline constexpr const char* HU_SU_403_3 = "HU_SU_403_3";
inline constexpr const char* HU_PU_403_2 = "HU_PU_403_2";
inline constexpr const char* HU_PU_403_3 = "HU_PU_403_3";
inline constexpr const char* HU_PU_403_4 = "HU_PU_403_4";
inline constexpr const char* HU_RP_200_1 = "HU_RP_200_1";
inline constexpr const char* HU_RP_403_1 = "HU_RP_403_1";
inline constexpr const char* HU_RP_403_3 = "HU_RP_403_3";
// This form exists for 400, 403 and 500. A key composed for 404 would be ERROR_GENERIC_404, which
// is not defined here, although web_404 is.
inline constexpr const char* ERROR_GENERIC_400 = "ERROR_GENERIC_400";
inline constexpr const char* ERROR_GENERIC_403 = "ERROR_GENERIC_403";
inline constexpr const char* ERROR_GENERIC_500 = "ERROR_GENERIC_500";
// Lower case, unlike the error keys above, and the key text must keep that spelling.
inline constexpr const char* web_500 = "web_500";
inline constexpr const char* web_400 = "web_400";
inline constexpr const char* web_404 = "web_404";
inline constexpr const char* browser_open_failed_txt = "browser_open_failed_txt";
inline constexpr const char* PL_403_3 = "PL_403_3";
inline constexpr const char* RES_FAIL_CONTACT_SUPPORT = "RES_FAIL_CONTACT_SUPPORT";
inline constexpr const char* RES_SUCCESS_GOTO_WEBAPP = "RES_SUCCESS_GOTO_WEBAPP";
// Also the beginning of RES_FAIL_GOTO_WEBAPP_PHOTO, so compare the whole text; a startsWith test
// would accept both.
inline constexpr const char* RES_FAIL_GOTO_WEB = "RES_FAIL_GOTO_WEB";
inline constexpr const char* RES_FAIL_CONNECTION = "RES_FAIL_CONNECTION";
inline constexpr const char* RES_FAIL_GOTO_WEBAPP_PHOTO = "RES_FAIL_GOTO_WEBAPP_PHOTO";
inline constexpr const char* RES_FAIL_HRTF_DOWNLOAD = "RES_FAIL_HRTF_DOWNLOAD";
inline constexpr const char* RES_FAIL_HRTF_SAVE = "RES_FAIL_HRTF_SAVE";
inline constexpr const char* RES_FAIL_HRTF_CORRUPT = "RES_FAIL_HRTF_CORRUPT";
inline constexpr const char* sample_rate_error_txt = "sample_rate_error_txt";
inline constexpr const char* no_audio_error_txt = "no_audio_error_txt";
inline constexpr const char* more_info_txt = "more_info_txt";
inline constexpr const char* installer_agreement = "installer_agreement";
inline constexpr const char* installer_game_running_error = "installer_game_running_error";
inline constexpr const char* launch_refused_title_txt = "launch_refused_title_txt";
inline constexpr const char* instance_data_folder_unusable_txt = "instance_data_folder_unusable_txt";
inline constexpr const char* instance_no_answer_txt = "instance_no_answer_txt";
inline constexpr const char* instance_out_of_files_txt = "instance_out_of_files_txt";
// The instance_channel_ keys name one text each, so a further case needs its own constant and an
// entry in each translation file.
inline constexpr const char* instance_channel_folder_txt = "instance_channel_folder_txt";
inline constexpr const char* instance_channel_link_txt = "instance_channel_link_txt";
inline constexpr const char* instance_channel_pipe_txt = "instance_channel_pipe_txt";
inline constexpr const char* instance_channel_socket_txt = "instance_channel_socket_txt";
inline constexpr const char* instance_channel_device_txt = "instance_channel_device_txt";
inline constexpr const char* instance_channel_foreign_txt = "instance_channel_foreign_txt";
inline constexpr const char* instance_channel_elsewhere_txt = "instance_channel_elsewhere_txt";
inline constexpr const char* instance_channel_unwritable_txt = "instance_channel_unwritable_txt";
// Keys are found by name, so their order carries no meaning and a new one may be added anywhere in
// the list.
inline constexpr const char* close_btn_txt = "close_btn_txt";
} // namespace LocalisationKeys
} // namespace tessary
