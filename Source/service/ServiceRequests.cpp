/*
 * Builds the JSON bodies of four service requests and posts each to its endpoint. A post function
 * hands its context to the matching body builder, passes path, body and time-out to
 * postServiceRequest and returns the result of that call. The builders only read the context, so a
 * body can be made without sending anything. Members keep the order in which they are added, and a
 * nested object is shared by reference once added, not copied.
 */
#include "service/ServiceRequests.h"

#include "service/JsonPost.h"
#include "service/ServiceTimeouts.h"

namespace tessary
{
namespace
{
// Switches travel as the integers 0 and 1; the service does not accept JSON booleans there.
juce::var switchValue (bool on) { return on ? 1 : 0; }

// Callers may add "params" to the returned object, which then follows "enable"; true gives
// {"enable": 1}.
juce::var makeSwitch (bool on)
{
    auto part = makeJsonObject();
    addMember (part, "enable", switchValue (on));
    return part;
}

// An operation is switched off by leaving it out, so "enable" is fixed at 1 here and callers must
// test their switch first.
juce::var makeOperation (const juce::var& params)
{
    auto operation = makeJsonObject();
    addMember (operation, "enable", 1);
    addMember (operation, "params", params);
    return operation;
}

// Reads target_img_id, not current_img_id; the latter goes out with the report of the HRTF on
// file.
juce::var makeTargetParams (const ServiceRequestContext& context)
{
    auto params = makeJsonObject();
    addMember (params, "img_id", context.target_img_id);
    return params;
}
} // namespace

juce::var makeStatusCheckBody (const ServiceRequestContext& context)
{
    auto body = makeJsonObject();
    addMember (body, "client_key", context.client_key);

    // Exactly one of the two members is sent: a session id takes precedence and keeps user_id and
    // onboard_user_id out of the body.
    if (context.onboard_session_id.isEmpty())
        addMember (body, "user_info", makeUserInfo (context));
    else
        addMember (body, "onboard_session_info", makeSessionInfo (context));

    auto device = makeDeviceInfo (context);
    addMember (device, "cpu_model", context.cpu_model);
    addMember (device, "cpu_vendor", context.cpu_vendor);
    addMember (device, "os_name", context.os_name);
    addMember (device, "device_type", context.device_type);
    addMember (device, "user_region", context.user_region);
    addMember (body, "device_info", device);
    addMember (body, "product_info", makeProductInfo (context));
    addMember (body, "user_hrtf_info_fetch", makeSwitch (context.user_hrtf_info_fetch));
    addMember (body, "in_app_messages_fetch", makeSwitch (context.in_app_messages_fetch));
    addMember (body, "hrtf_submission_check", makeSwitch (context.hrtf_submission_check));

    auto tessaryParams = makeJsonObject();
    addMember (tessaryParams, "current_tessary_id", context.current_tessary_id);
    addMember (tessaryParams, "current_hrtf_id", context.current_hrtf_id);
    addMember (tessaryParams, "current_img_id", context.current_img_id);

    if (context.selection_scheme)
        addMember (tessaryParams, "selection_scheme", "client_local_selection");

    // The current ids go along even when "enable" is 0; the resources part below sends its params
    // only when switched on.
    auto tessary = makeSwitch (context.tessary_update_check);
    addMember (tessary, "params", tessaryParams);
    addMember (body, "tessary_update_check", tessary);

    auto software = makeJsonObject();
    addMember (software, "product_name", context.product_name);
    addMember (software, "product_version", context.product_version);
    addMember (software, "enable", switchValue (context.software_update_check));
    addMember (body, "software_update_check", software);

    auto resources = makeSwitch (context.resources_update_check);

    if (context.resources_update_check)
    {
        auto resourcesInfo = makeJsonObject();

        // The map yields the names in sorted order. An entry "a" -> ("json", "2") becomes "a":
        // {"file_type": "json", "file_version": "2"}; an empty map still sends an empty
        // "resources_info".
        for (const auto& [name, typeAndVersion] : context.resource_versions)
        {
            auto entry = makeJsonObject();
            addMember (entry, "file_type", typeAndVersion.first);
            addMember (entry, "file_version", typeAndVersion.second);
            addMember (resourcesInfo, name, entry);
        }

        auto params = makeJsonObject();
        addMember (params, "resources_info", resourcesInfo);
        addMember (resources, "params", params);
    }

    addMember (body, "resources_update_check", resources);

    auto genericParams = makeJsonObject();
    addMember (genericParams, "current_generic_hrtf_id", context.current_generic_hrtf_id);
    // Built without makeSwitch because "params" comes before "enable" here, the reverse of
    // tessary_update_check.
    auto generic = makeJsonObject();
    addMember (generic, "params", genericParams);
    addMember (generic, "enable", switchValue (context.generic_hrtf_update_check));
    addMember (body, "generic_hrtf_update_check", generic);
    return body;
}

juce::var makeHrtfInfoUpdateBody (const ServiceRequestContext& context)
{
    auto body = makeJsonObject();

    // makeUserInfo would also add onboard_user_id; this body carries user_id alone, and no
    // user_info at all without it.
    if (context.user_id.isNotEmpty())
    {
        auto user = makeJsonObject();
        addMember (user, "user_id", context.user_id);
        addMember (body, "user_info", user);
    }

    addMember (body, "client_key", context.client_key);
    addMember (body, "product_info", makeProductInfo (context));
    addMember (body, "device_info", makeDeviceInfo (context));
    addMember (body, "onboard_session_info", makeSessionInfo (context));

    auto hrtfInfo = makeJsonObject();
    auto profileUpdate = makeSwitch (context.update_profile_info);

    // Depends on image_info, not on the switch, so params can accompany "enable": 0. An empty
    // array is not void and is still sent.
    if (! context.image_info.isVoid())
    {
        auto params = makeJsonObject();
        addMember (params, "image_info", context.image_info);
        addMember (profileUpdate, "params", params);
    }

    addMember (hrtfInfo, "update_profile_info", profileUpdate);

    // update_profile_info is present with 0 or 1, but this operation and the two below are missing
    // when off.
    if (context.update_hrtf_selection_info)
        addMember (hrtfInfo, "update_hrtf_selection_info", makeOperation (makeTargetParams (context)));

    if (context.update_hrtf_on_file_info)
    {
        auto params = makeJsonObject();
        addMember (params, "hrtf_id", context.current_hrtf_id);
        addMember (params, "img_id", context.current_img_id);
        addMember (params, "tessary_id", context.current_tessary_id);
        addMember (hrtfInfo, "update_hrtf_on_file_info", makeOperation (params));
    }

    if (context.remove_profile_info)
        addMember (hrtfInfo, "remove_profile_info", makeOperation (makeTargetParams (context)));

    addMember (body, "hrtf_info", hrtfInfo);
    return body;
}

juce::var makeQrCodeRequestBody (const ServiceRequestContext& context)
{
    auto body = makeJsonObject();
    // Both are needed: a session id without a language sends no onboard_session_info.
    const bool sendsSession = context.onboard_session_id.isNotEmpty() && context.user_language.isNotEmpty();

    if (sendsSession)
    {
        auto session = makeSessionInfo (context);
        addMember (session, "onboard_session_language", context.user_language);
        addMember (body, "onboard_session_info", session);
    }

    if (context.user_id.isNotEmpty() || context.onboard_user_id.isNotEmpty())
    {
        auto user = makeUserInfo (context);

        // The language travels at most once: in the session if that is sent, else here. Without a
        // session or a user id it is not sent.
        if (! sendsSession && context.user_language.isNotEmpty())
            addMember (user, "user_language", context.user_language);

        addMember (body, "user_info", user);
    }

    addMember (body, "client_key", context.client_key);
    addMember (body, "product_info", makeProductInfo (context));
    return body;
}

juce::var makeResourcesRequestBody (const ServiceRequestContext& context)
{
    auto body = makeJsonObject();
    addMember (body, "client_key", context.client_key);
    addMember (body, "user_info", makeUserInfo (context));
    addMember (body, "product_info", makeProductInfo (context));

    auto currentVersion = makeJsonObject();
    // A fixed version; context.resource_versions plays no part in this body.
    addMember (currentVersion, "headphones", "0.0.1");
    auto staticFileInfo = makeJsonObject();
    addMember (staticFileInfo, "current_version", currentVersion);
    auto resourceInfo = makeJsonObject();
    addMember (resourceInfo, "static_file_info", staticFileInfo);
    addMember (body, "resource_info", resourceInfo);
    return body;
}

juce::var postStatusCheck (ServiceRequestContext context, int timeoutMs, const std::function<bool()>& cancelRequested)
{
    return postServiceRequest (context, statusCheckPath, makeStatusCheckBody (context), timeoutMs, cancelRequested);
}

juce::var postHrtfInfoUpdate (ServiceRequestContext context, int timeoutMs, const std::function<bool()>& cancelRequested)
{
    return postServiceRequest (context, hrtfInfoUpdatePath, makeHrtfInfoUpdateBody (context), timeoutMs,
                               cancelRequested);
}

juce::var postQrCodeRequest (ServiceRequestContext context, int timeoutMs)
{
    return postServiceRequest (context, qrCodeGeneratorPath, makeQrCodeRequestBody (context), timeoutMs);
}

juce::var postResourcesRequest (ServiceRequestContext context)
{
    // The time-out is read at each call, so a value set by setRequestTimeoutMs applies from the
    // next request.
    return postServiceRequest (context, resourcesPath, makeResourcesRequestBody (context), getRequestTimeoutMs());
}
} // namespace tessary
