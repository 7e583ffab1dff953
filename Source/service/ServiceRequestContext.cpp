/*
 * Turns the fields of a request context into the small JSON objects from which request bodies are
 * put together. The make functions start from makeJsonObject and fill it through addMember, which
 * writes into the object the var refers to, so other copies of that var see the change too.
 */
#include "service/ServiceRequestContext.h"

namespace tessary
{
juce::var makeJsonObject()
{
    return juce::var (new juce::DynamicObject());
}

juce::var& addMember (juce::var& object, const juce::Identifier& name, const juce::var& value)
{
    // A var that holds no dynamic object is left unchanged; a name already present gets the new
    // value in its old place.
    if (auto* members = object.getDynamicObject())
        members->setProperty (name, value);

    return object;
}

juce::var makeProductInfo (ServiceRequestContext context)
{
    auto info = makeJsonObject();
    addMember (info, "product_name", context.product_name);
    addMember (info, "product_version", context.product_version);

    if (context.game_id.isNotEmpty())
        addMember (info, "game_id", context.game_id);

    return info;
}

juce::var makeDeviceInfo (ServiceRequestContext context)
{
    auto info = makeJsonObject();
    addMember (info, "device_id", context.device_id);
    return info;
}

juce::var makeSessionInfo (const ServiceRequestContext& context)
{
    auto info = makeJsonObject();
    addMember (info, "onboard_session_id", context.onboard_session_id);
    return info;
}

juce::var makeUserInfo (ServiceRequestContext context)
{
    auto info = makeJsonObject();

    if (context.user_id.isNotEmpty())
        addMember (info, "user_id", context.user_id);

    if (context.onboard_user_id.isNotEmpty())
        addMember (info, "onboard_user_id", context.onboard_user_id);

    return info;
}

void setRequestLanguage (const juce::ValueTree& appState, ServiceRequestContext& context)
{
    // A missing property counts as 1 and so gives "en", as do 0 and 6.
    switch (static_cast<int> (appState.getProperty ("UILanguage", 1)))
    {
        case 2:  context.user_language = "ja"; break;
        case 3:  context.user_language = "es"; break;
        case 4:  context.user_language = "de"; break;
        case 5:  context.user_language = "fr"; break;
        default: context.user_language = "en"; break;
    }
}
} // namespace tessary
