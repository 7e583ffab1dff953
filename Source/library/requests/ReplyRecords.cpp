/*
 * Copies the service's parsed JSON replies into plain records that no longer depend on the JSON
 * tree. The small readers at the top turn a missing or unusable member into an empty text, a zero
 * or a void object, so the parsers need no error path. Each parser returns a default record for a
 * reply that is no object, then reads the common head, then the sections that are present. A
 * section left out keeps its defaults.
 */
#include "library/requests/ReplyRecords.h"

#include "core/JsonInput.h"

namespace tessary::library
{
namespace
{
// On a void or non-object value getProperty gives the void default, whose text is empty. A member
// that holds a number comes back as its digits.
juce::String text (const juce::var& object, const char* name)
{
    return object.getProperty (name, {}).toString();
}

std::int32_t number (const juce::var& object, const char* name)
{
    // A 0 may therefore be a real 0, a missing member or one that could not be read; callers
    // cannot tell which.
    return toCheckedInt (object.getProperty (name, {})).value_or (0);
}

// The member `name` when it holds an object; void otherwise, which every reader above treats as empty.
juce::var objectMember (const juce::var& object, const char* name)
{
    const auto member = object.getProperty (name, {});
    return member.isObject() ? member : juce::var();
}

// Calls visit for the object elements in their order, and not at all when the value is no array.
// Other elements are dropped without a gap: from [A, null, B], B becomes the second visit, so a
// position in the result can be lower than in the reply.
template <typename Visit>
void forEachObjectElement (const juce::var& array, Visit&& visit)
{
    if (const auto* elements = array.getArray())
        for (const auto& element : *elements)
            if (element.isObject())
                visit (element);
}

HrtfIdInfo parseHrtfIdInfo (const juce::var& object)
{
    // Filled by position, so the order must follow the declaration of HrtfIdInfo; swapped texts
    // would still compile. A void object gives an empty record.
    return { text (object, "hrtf_id"), number (object, "image_info_index"), text (object, "img_id"),
             text (object, "tessary_id") };
}

// A template because the section records have no common base, only these three member names.
template <typename Section>
void parseSectionHead (const juce::var& object, Section& section)
{
    section.message = text (object, "message");
    section.status_code = number (object, "status_code");
    section.return_code = number (object, "return_code");
}

// The members every top-level reply carries.
template <typename Reply>
void parseReplyHead (const juce::var& reply, Reply& record)
{
    record.exec_id = text (reply, "exec_id");
    // The top level uses the same three names as a section, so the reply itself is read as one.
    parseSectionHead (reply, record);
}
} // namespace

OnboardingReply parseOnboardingReply (const juce::var& reply)
{
    OnboardingReply record;

    if (! reply.isObject())
        return record;

    parseReplyHead (reply, record);

    if (const auto info = objectMember (reply, "session_url_info"); info.isObject())
        record.session_url_info = { text (info, "onboard_session_id"), text (info, "session_url"),
                                    text (info, "qr_image_url") };

    return record;
}

PullReply parsePullReply (const juce::var& reply)
{
    PullReply record;

    if (! reply.isObject())
        return record;

    parseReplyHead (reply, record);

    if (const auto selection = objectMember (reply, "hrtf_selection_info"); selection.isObject())
        record.hrtf_selection_info = { text (selection, "img_id"), text (selection, "tessary_id"),
                                       number (selection, "urls_index") };

    // The temporary array lives until this call ends, and the visits run within it, so capturing
    // record by reference holds.
    forEachObjectElement (reply.getProperty ("urls", {}), [&] (const juce::var& entry)
    {
        // An entry lacking some texts is still added, with those left empty.
        record.urls.push_back ({ text (entry, "hrtf_id"), text (entry, "hrtf_url"), text (entry, "img_id"),
                                 text (entry, "tessary_id") });
    });

    return record;
}

StatusCheckReply parseStatusCheckReply (const juce::var& reply)
{
    StatusCheckReply record;

    if (! reply.isObject())
        return record;

    parseReplyHead (reply, record);
    record.timestamp = text (reply, "timestamp");

    // Only the head of this section is kept, as with resources_update_info below.
    if (const auto section = objectMember (reply, "tessary_update_info"); section.isObject())
        parseSectionHead (section, record.tessary_update_info);

    if (const auto section = objectMember (reply, "software_update_info"); section.isObject())
    {
        auto& update = record.software_update_info;
        parseSectionHead (section, update);
        update.download_url = text (section, "download_url");
        update.latest_release_version = text (section, "latest_release_version");
        update.release_notes = text (section, "release_notes");
    }

    if (const auto section = objectMember (reply, "user_hrtf_info"); section.isObject())
    {
        auto& user = record.user_hrtf_info;
        parseSectionHead (section, user);
        // Kept as numbers, so values other than 0 and 1 reach the caller unchanged.
        user.hrtf_allowed = number (section, "hrtf_allowed");
        user.hrtf_requested = number (section, "hrtf_requested");
        user.pull_allowed = number (section, "pull_allowed");
        user.pull_requested = number (section, "pull_requested");
        // No check is needed for a missing member: objectMember gives void, which reads as an
        // empty HrtfIdInfo.
        user.hrtf_on_file_info = parseHrtfIdInfo (objectMember (section, "hrtf_on_file_info"));
        user.hrtf_selection_info = parseHrtfIdInfo (objectMember (section, "hrtf_selection_info"));

        // The list sits one level down, in profile_info.image_info, but is stored directly as
        // profile_info. If either level is missing the list stays empty.
        forEachObjectElement (objectMember (section, "profile_info").getProperty ("image_info", {}),
                              [&] (const juce::var& image)
        {
            user.profile_info.push_back ({ text (image, "img_id"), text (image, "name") });
        });
    }

    if (const auto section = objectMember (reply, "resources_update_info"); section.isObject())
        parseSectionHead (section, record.resources_update_info);

    if (const auto section = objectMember (reply, "hrtf_submission_info"); section.isObject())
    {
        auto& submissions = record.hrtf_submission_info;

        forEachObjectElement (section.getProperty ("pending_submissions", {}), [&] (const juce::var& pending)
        {
            // Only the time is kept. A pending entry without one still adds an empty text, so the
            // list's size matches the number of object entries.
            submissions.pending_submissions.push_back (text (pending, "submission_time"));
        });

        forEachObjectElement (section.getProperty ("failed_submissions", {}), [&] (const juce::var& failed)
        {
            submissions.failed_submissions.push_back ({ text (failed, "submission_time"),
                                                        text (failed, "failure_type"),
                                                        text (failed, "failure_reason_code"),
                                                        text (failed, "message") });
        });
    }

    return record;
}
} // namespace tessary::library
