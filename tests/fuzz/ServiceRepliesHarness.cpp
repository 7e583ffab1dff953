// Any bytes as the body of a service reply: the reply parser, the readers of its codes and every reply record
// the profile library builds from one. Every text of the parsed reply is valid UTF-8.
#include "FuzzSupport.h"

#include "library/requests/ReplyRecords.h"
#include "service/JsonPost.h"
#include "service/ServiceReplies.h"

namespace
{
void readCodes (const juce::var& part)
{
    tessary::getReplyInt (part, "status_code");
    tessary::getReplyInt (part, "return_code");
    tessary::isSuccessPart (part);
    tessary::makeSupportId (part.getProperty ("exec_id", {}).toString());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const juce::MemoryBlock body (data, size);
    const auto reply = tessary::parseReplyBody (body, 200);
    tessary::fuzz::requireValidTexts (reply);

    readCodes (reply);
    if (auto* object = reply.getDynamicObject())
        for (const auto& member : object->getProperties())
            readCodes (member.value);

    tessary::library::parseOnboardingReply (reply);
    tessary::library::parsePullReply (reply);
    const auto status = tessary::library::parseStatusCheckReply (reply);
    status.user_hrtf_info.hrtf_on_file_info.hrtf_id.toStdString();

    juce::JSON::toString (reply).toStdString();
    return 0;
}
