/*
 * Reads the status fields of parsed replies and turns refusals into localised texts. A caller can
 * take the numbers from getReplyInt and pass them to an error text function; those for profiles
 * share one table search, which also sets the refresh button flag in the app state.
 * checkInternetConnection makes a request of its own and records the outcome in the same state.
 * State writes happen under the state lock.
 */
#include "service/ServiceReplies.h"

#include "core/JsonInput.h"
#include "localisation/Localisation.h"
#include "service/HttpStream.h"
#include "service/ServiceSettings.h"
#include "service/ServiceTimeouts.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"

namespace tessary
{
namespace
{
struct RefusalText
{
    int status;
    int returnCode;
    const char* key;
    bool showsRefreshButton;
};

juce::String chooseProfileErrorText (juce::ValueTree& appState, int status, int returnCode,
                                     const juce::String& supportId, std::initializer_list<RefusalText> table)
{
    // Held over both writes of the button flag, so another holder of the lock never sees the reset
    // without the final value.
    const ScopedStateLock lock;
    auto text = getLocalisedText (LocalisationKeys::ERROR_GENERIC, supportId);
    // Cleared first, so that the button of an earlier error does not stay beside a text that
    // offers none.
    appState.setProperty (AppStateKeys::TEMP_ShowProfileUpdateErrorButton, false, nullptr);

    for (const auto& row : table)
    {
        // Both numbers have to match: in the rename table 403 with 4 finds its row, while 403 with
        // 9 keeps the generic text.
        if (row.status == status && row.returnCode == returnCode)
        {
            if (row.showsRefreshButton)
                appState.setProperty (AppStateKeys::TEMP_ShowProfileUpdateErrorButton, true, nullptr);

            text = getLocalisedText (row.key);
        }
    }

    return text;
}
} // namespace

juce::String makeSupportId (const juce::String& execId)
{
    const int length = execId.length();

    if (length < 4)
        return execId;

    // "abcdefghij" gives "abcdghij"; "abcde" gives "abcdbcde".
    return execId.substring (0, 4) + execId.substring (length - 4);
}

bool isReplyObject (const juce::var& reply)
{
    // A var can also hold a null object or one of another class, so isObject() alone does not
    // prove that there are properties to read.
    return reply.isObject() && reply.getDynamicObject() != nullptr;
}

int getReplyInt (const juce::var& reply, const juce::Identifier& key)
{
    if (! isReplyObject (reply))
        return 0;

    // A missing or unreadable value looks the same to callers as a real 0.
    return toCheckedInt (reply.getProperty (key, {})).value_or (0);
}

bool isSuccessPart (const juce::var& part)
{
    return isReplyObject (part) && getReplyInt (part, "status_code") == 200 && getReplyInt (part, "return_code") == 1;
}

juce::String getQrErrorText (int status, int returnCode, const juce::String& supportId)
{
    if (status == 400)
        return getLocalisedText (LocalisationKeys::QR_400);

    if (status == 401)
        return getLocalisedText (LocalisationKeys::QR_401);

    if (status == 403)
        return getLocalisedText (LocalisationKeys::QR_403);

    // Only status 500 depends on the return code; 500 with 2 falls through to the generic text.
    if (status == 500 && returnCode == 1)
        return getLocalisedText (LocalisationKeys::QR_500_1);

    return getLocalisedText (LocalisationKeys::ERROR_GENERIC, supportId);
}

// The tree is passed by value, but copies of a ValueTree share their data, so the flag reaches the
// caller's state.
juce::String getRenameErrorText (juce::ValueTree appState, int status, int returnCode, const juce::String& supportId)
{
    return chooseProfileErrorText (appState, status, returnCode, supportId,
                                   { { 403, 2, LocalisationKeys::HU_PU_403_2, false },
                                     { 403, 3, LocalisationKeys::HU_PU_403_3, false },
                                     { 403, 4, LocalisationKeys::HU_PU_403_4, true } });
}

juce::String getSelectErrorText (juce::ValueTree appState, int status, int returnCode, const juce::String& supportId)
{
    return chooseProfileErrorText (appState, status, returnCode, supportId,
                                   { { 403, 1, LocalisationKeys::HU_SU_403_1, false },
                                     { 403, 3, LocalisationKeys::HU_SU_403_3, true } });
}

juce::String getRemoveErrorText (juce::ValueTree appState, int status, int returnCode, const juce::String& supportId)
{
    return chooseProfileErrorText (appState, status, returnCode, supportId,
                                   { { 403, 1, LocalisationKeys::HU_RP_403_1, true },
                                     { 403, 3, LocalisationKeys::HU_RP_403_3, false } });
}

bool checkInternetConnection (juce::ValueTree appState)
{
    HttpStream::Options options;
    options.connectTimeoutMs = getRequestTimeoutMs();
    options.inactivityTimeoutMs = getRequestTimeoutMs();
    HttpStream stream (getInternetProbeUrl(), options);
    juce::MemoryBlock page;

    // readAll()'s result is not needed: it hands over partial bodies too, and one byte is enough
    // to count as online, whatever the HTTP status.
    if (stream.open())
        stream.readAll (page);

    const bool online = page.getSize() > 0;
    const auto message = online ? juce::String() : getLocalisedText (LocalisationKeys::RES_FAIL_CONNECTION, "");

    // Taken only after the request has ended, so a slow probe does not keep other threads from the
    // state.
    const ScopedStateLock lock;
    if (! online)
        appState.setProperty (AppStateKeys::TEMP_NoInternetErrorCode, juce::String(), nullptr);
    appState.setProperty (AppStateKeys::TEMP_NoInternetErrorMessage, message, nullptr);
    return online;
}
} // namespace tessary
