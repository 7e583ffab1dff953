/*
 * Turns one change to a profile into one request to the service, and the reply into a result code
 * and error keys. The public functions differ only in what they put into the request context and
 * in the Operation record they pass on; run does the rest for all three. It posts first and takes
 * the state lock only afterwards, because the post can block up to the time-out.
 */
#include "flows/ProfileOperations.h"

#include "flows/ProfileListHelpers.h"
#include "flows/RequestIdentity.h"
#include "localisation/Localisation.h"
#include "service/AppRequestContext.h"
#include "service/ServiceReplies.h"
#include "service/ServiceRequests.h"
#include "service/ServiceTimeouts.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"

namespace tessary
{
namespace
{
using namespace AppStateKeys;
using ErrorTextChooser = juce::String (*) (juce::ValueTree, int, int, const juce::String&);

/** How one profile operation reports its outcome. */
struct Operation
{
    const juce::Identifier& errorKey;
    const char* partName;
    int refusal;
    // Receives the tree, the status, the return code (-1 when the reply carries no usable part)
    // and the support id.
    ErrorTextChooser chooseText;
};

AppRequestContext makeContext (const juce::ValueTree& appState, const juce::String& targetImgId)
{
    AppRequestContext context;
    context.onboard_session_id = getOnboardSessionId (appState);
    context.target_img_id = targetImgId;
    return context;
}

juce::var makeImageInfo (const juce::String& imgId, const juce::String& updatedName)
{
    auto entry = makeJsonObject();
    addMember (entry, "img_id", imgId);
    addMember (entry, "updated_name", updatedName);
    return juce::Array<juce::var> { entry };
}

void setErrorKeys (juce::ValueTree& appState, const Operation& operation, const juce::var& text,
                   const juce::var& status, const juce::var& returnCode, const juce::var& supportId)
{
    appState.setProperty (operation.errorKey, text, nullptr);
    appState.setProperty (TEMP_ErrorStatusCode, status, nullptr);
    appState.setProperty (TEMP_ErrorReturnCode, returnCode, nullptr);
    appState.setProperty (TEMP_SupportID, supportId, nullptr);
}

// Sorts the outcome into no reply, refusal of the whole request, success of the part and refusal
// of the part. The last two need a top-level status of 200 and a part object under the operation's
// name.
int run (juce::ValueTree appState, const ServiceRequestContext& context, const Operation& operation)
{
    const auto reply = postHrtfInfoUpdate (context, getRequestTimeoutMs());
    const juce::String none;

    if (! isReplyObject (reply))
    {
        // The probe writes the no-internet text itself; a working connection means the service failed.
        if (checkInternetConnection (appState))
        {
            // Locked only now, so the probe above does not hold up other users of the tree. The
            // empty values remove the codes and support id of an earlier failure.
            const ScopedStateLock lock;
            setErrorKeys (appState, operation, getLocalisedText (LocalisationKeys::ERROR_GENERIC), none, none, none);
        }
        return ServiceResultCode::NoReply;
    }

    const auto supportId = makeSupportId (reply["exec_id"].toString());
    const auto& part = reply[operation.partName];

    const ScopedStateLock lock;
    // Any reply object shows that the connection works, so an earlier no-internet text goes away
    // on success and refusal alike.
    appState.setProperty (TEMP_NoInternetErrorMessage, none, nullptr);

    // A status of 200 without the part also ends here: chooseText then gets 200 and -1, and the
    // caller still sees a refusal.
    if (getReplyInt (reply, "status_code") != 200 || ! part.isObject())
    {
        // Refused as a whole: only the text, chosen for the top-level status.
        appState.setProperty (operation.errorKey,
                              operation.chooseText (appState, getReplyInt (reply, "status_code"), -1, supportId), nullptr);
        return operation.refusal;
    }

    const int partStatus = getReplyInt (part, "status_code");
    if (partStatus == 200)
    {
        // Success empties all four keys, so the screens do not keep showing the last failure.
        setErrorKeys (appState, operation, none, none, none, none);
        return ServiceResultCode::Ok;
    }

    const int returnCode = getReplyInt (part, "return_code");
    setErrorKeys (appState, operation, operation.chooseText (appState, partStatus, returnCode, supportId), partStatus,
                  returnCode, supportId);
    return operation.refusal;
}
} // namespace

int selectProfile (juce::ValueTree appState, const juce::String& imgId)
{
    auto context = makeContext (appState, imgId);
    context.update_hrtf_selection_info = true;
    {
        // The block ends before run, so the lock is not held while the request waits for its
        // answer.
        const ScopedStateLock lock;
        context.image_info = makeImageInfo (imgId, appState[CurrentHRTFName].toString());
    }
    return run (appState, context,
                { TEMP_ProfileSelectionErrorMessage, "update_hrtf_selection_info", ServiceResultCode::SelectRefused,
                  getSelectErrorText });
}

int renameProfile (juce::ValueTree appState, const juce::String& oldName, const juce::String& newName)
{
    // When two profiles share the name, the first in the list is the one renamed; the request
    // addresses it by id, not by name.
    const auto imgId = getImgIdOfProfileName (appState, oldName);
    auto context = makeContext (appState, imgId);
    context.update_profile_info = true;
    context.image_info = makeImageInfo (imgId, newName);
    return run (appState, context,
                { TEMP_ProfileUpdateErrorMessage, "update_profile_info", ServiceResultCode::RenameRefused,
                  getRenameErrorText });
}

int removeProfile (juce::ValueTree appState, const juce::String& imgId)
{
    auto context = makeContext (appState, imgId);
    context.remove_profile_info = true;
    return run (appState, context,
                { TEMP_ProfileRemovalErrorMessage, "remove_profile_info", ServiceResultCode::RemoveRefused,
                  getRemoveErrorText });
}
} // namespace tessary
