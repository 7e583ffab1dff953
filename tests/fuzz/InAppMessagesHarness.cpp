// Any bytes as a status-check reply carrying in-app messages: each message read into the store and shown.
#include "FuzzSupport.h"

#include "localisation/Localisation.h"
#include "messages/InAppMessageQueue.h"
#include "service/JsonPost.h"
#include "state/AppState.h"

namespace
{
/** The messages of a reply, or the reply itself read as one list of messages or as one message. */
juce::Array<juce::var> messagesOf (const juce::var& reply)
{
    if (const auto* list = reply["in_app_messages_fetch_info"]["in_app_messages"].getArray())
        return *list;
    if (const auto* list = reply.getArray())
        return *list;
    return { reply };
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const juce::MemoryBlock body (data, size);
    const auto reply = tessary::parseReplyBody (body, 200);

    auto state = tessary::createAppState();
    auto& queue = tessary::InAppMessageQueue::getInstance();
    queue.clear (state);

    for (const auto& element : messagesOf (reply))
        if (auto* object = element.getDynamicObject())
            queue.addFromJson (state, object);

    while (queue.size() > 0)
    {
        const auto message = queue.top();
        for (const int language : { tessary::LanguageId::english, tessary::LanguageId::japanese })
            (message.getHeaderTopText (language) + message.getHeaderBottomText (language)
             + message.getCtaText (language) + message.getDismissText (language) + message.href)
                .toStdString();
        queue.dismissTop (state);
    }
    return 0;
}
