#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <utility>

namespace tessary
{
/** The value record every web-service request is built from. Builders take it by value, so a request never
    changes its caller's copy. Default construction leaves every text empty, `image_info` void, the map empty
    and every switch off. Field names are the JSON keys under which the requests send them. */
struct ServiceRequestContext
{
    juce::String base_url;
    juce::String client_key;
    juce::String client_name;
    juce::String user_id;
    juce::String device_id;
    juce::String cpu_model;
    juce::String cpu_vendor;
    juce::String os_name;
    juce::String device_type;
    juce::String user_region;
    juce::String user_auth;
    juce::String product_name;
    juce::String product_version;
    juce::String current_tessary_id;
    juce::String current_hrtf_id;
    juce::String current_img_id;
    juce::String resolution;
    juce::String netcdf4_version;
    juce::String user_language;
    juce::String onboard_user_id;
    juce::String onboard_session_id;
    juce::String current_generic_hrtf_id;
    juce::String target_img_id;
    juce::String pull_reason;
    /** Array of profile objects for the profile-update operation; void when not needed. */
    juce::var image_info;
    juce::String game_id;
    /** Resource name -> ("file_type", "file_version") for the resources sub-request of the status check. */
    std::map<juce::String, std::pair<juce::String, juce::String>> resource_versions;
    bool software_update_check = false;
    bool tessary_update_check = false;
    bool selection_scheme = false;
    bool user_hrtf_info_fetch = false;
    bool resources_update_check = false;
    bool in_app_messages_fetch = false;
    bool hrtf_submission_check = false;
    bool send_generic_hrtf = false;
    bool generic_hrtf_update_check = false;
    bool update_profile_info = false;
    bool update_hrtf_selection_info = false;
    bool update_hrtf_on_file_info = false;
    bool remove_profile_info = false;
};

/** {"product_name", "product_version"[, "game_id" when not empty]} */
juce::var makeProductInfo (ServiceRequestContext context);

/** {"device_id"} */
juce::var makeDeviceInfo (ServiceRequestContext context);

/** {"onboard_session_id"} */
juce::var makeSessionInfo (const ServiceRequestContext& context);

/** {["user_id"], ["onboard_user_id"]}, each only when not empty; may be an empty object. */
juce::var makeUserInfo (ServiceRequestContext context);

/** Sets `user_language` from "UILanguage" of `appState`: 2 "ja", 3 "es", 4 "de", 5 "fr", anything else "en". */
void setRequestLanguage (const juce::ValueTree& appState, ServiceRequestContext& context);

/** A new empty JSON object. */
juce::var makeJsonObject();

/** Adds `name` = `value` as the last member of the object `object`. Returns `object` for chaining. */
juce::var& addMember (juce::var& object, const juce::Identifier& name, const juce::var& value);
} // namespace tessary
