// What the library reads from the service's onboarding, status-check and pull replies.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace tessary::library
{
struct SessionUrlInfo
{
    juce::String onboard_session_id, session_url, qr_image_url;
};

struct OnboardingReply
{
    juce::String exec_id, message;
    std::int32_t return_code = 0, status_code = 0;
    SessionUrlInfo session_url_info;
};

struct PullSelection
{
    juce::String img_id, tessary_id;
    std::int32_t urls_index = 0;
};

struct HrtfUrlEntry
{
    juce::String hrtf_id, hrtf_url, img_id, tessary_id;
};

struct PullReply
{
    juce::String exec_id, message;
    std::int32_t return_code = 0, status_code = 0;
    PullSelection hrtf_selection_info;
    std::vector<HrtfUrlEntry> urls;
};

struct ReplySection
{
    juce::String message;
    std::int32_t status_code = 0, return_code = 0;
};

struct SoftwareUpdateSection
{
    juce::String message;
    std::int32_t status_code = 0, return_code = 0;
    juce::String download_url, latest_release_version, release_notes;
};

struct HrtfIdInfo
{
    juce::String hrtf_id;
    std::int32_t image_info_index = 0;
    juce::String img_id, tessary_id;
};

struct ProfileImageInfo
{
    juce::String img_id, name;
};

struct UserHrtfSection
{
    juce::String message;
    std::int32_t status_code = 0, return_code = 0;
    std::int32_t hrtf_allowed = 0, hrtf_requested = 0, pull_allowed = 0, pull_requested = 0;
    HrtfIdInfo hrtf_on_file_info, hrtf_selection_info;
    std::vector<ProfileImageInfo> profile_info;
};

struct FailedSubmission
{
    juce::String submission_time, failure_type, failure_reason_code, message;
};

struct HrtfSubmissionSection
{
    std::vector<juce::String> pending_submissions;
    std::vector<FailedSubmission> failed_submissions;
};

struct StatusCheckReply
{
    juce::String exec_id, message;
    std::int32_t status_code = 0, return_code = 0;
    juce::String timestamp;
    ReplySection tessary_update_info;
    SoftwareUpdateSection software_update_info;
    UserHrtfSection user_hrtf_info;
    ReplySection resources_update_info;
    HrtfSubmissionSection hrtf_submission_info;
};

/** Each parser reads leniently: a missing text is empty, a missing number 0, a text holding digits its value, and
    a number that does not fit 32 bits counts as missing.
    A reply that is not an object leaves the record as constructed. */
OnboardingReply parseOnboardingReply (const juce::var& reply);
PullReply parsePullReply (const juce::var& reply);
StatusCheckReply parseStatusCheckReply (const juce::var& reply);
} // namespace tessary::library
