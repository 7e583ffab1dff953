#pragma once

#include "messages/InAppMessage.h"

#include <juce_data_structures/juce_data_structures.h>

#include <queue>

namespace tessary
{
/** The process-wide store of the in-app messages to be shown, lowest rank on top. A status-check reply
    refills it (clear, then addFromJson per message, then the caller writes size() into
    "TEMP_inAppMessageQueued"); the account screen shows top() and calls dismissTop() when the user dismisses it.

    Every operation holds the process-wide state lock, so the store and the tree change together; no
    operation does file or network work. Any thread.

    @code
    auto& queue = InAppMessageQueue::getInstance();
    queue.clear (appState);
    for (auto& message : *messages.getArray())
        if (auto* object = message.getDynamicObject())
            queue.addFromJson (appState, object);
    @endcode
*/
class InAppMessageQueue
{
public:
    /** The one store, created empty on first use. */
    static InAppMessageQueue& getInstance();

    /** Reads one message object of a reply's "in_app_messages" and keeps it when its "show" is true and its
        id is not among the dismissed ids of `appState`. Does not write "TEMP_inAppMessageQueued". */
    void addFromJson (juce::ValueTree appState, juce::DynamicObject* message);

    /** Empties the store and sets "TEMP_inAppMessageQueued" to 0. */
    void clear (juce::ValueTree appState);

    /** The number of stored messages. */
    int size() const;

    /** A copy of the message with the lowest rank; a default message when the store is empty. */
    InAppMessage top() const;

    /** Records the top message's id as dismissed and removes it (nothing when empty); then
        "TEMP_inAppMessageQueued" = size(). */
    void dismissTop (juce::ValueTree appState);

    /** The message that `message` describes, whether or not the store would keep it. A rank that is no number
        fitting an int reads 0, as a missing one does. */
    static InAppMessage readMessage (juce::DynamicObject* message);

private:
    std::priority_queue<InAppMessage> messages;
};

/** Appends `id` to the array of "InAppMessagesDismissed" (starting a new array when the key holds none).
    Holds the state lock. */
void addDismissedInAppMessage (juce::ValueTree appState, const juce::String& id);

/** True when "InAppMessagesDismissed" is an array with an element whose text equals `id` exactly. */
bool isInAppMessageDismissed (juce::ValueTree appState, const juce::String& id);
} // namespace tessary
