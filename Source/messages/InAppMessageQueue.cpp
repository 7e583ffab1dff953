/*
 * Turns the message objects of a service reply into InAppMessage values and keeps those to be
 * shown in a priority queue. addFromJson parses through readMessage, which hands each nested JSON
 * object to its own read function, and then filters by the show flag and the dismissed ids. The
 * queue and the two properties it works with in the application state, the queued count and the
 * dismissed ids, are guarded by the same state lock. Several functions call one another while
 * holding it, so the lock must be re-entrant.
 */
#include "messages/InAppMessageQueue.h"

#include "core/JsonInput.h"
#include "localisation/Localisation.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"

#include <array>
#include <utility>

namespace tessary
{
namespace
{
/** The key endings of the per-language texts, in the order the service lists them, with their LanguageId. */
const std::array<std::pair<const char*, int>, 5> languageEndings { {
    { "en", LanguageId::english },
    { "ja", LanguageId::japanese },
    { "de", LanguageId::german },
    { "fr", LanguageId::french },
    { "es", LanguageId::spanish },
} };

// Null when the property is missing or is no object, so callers test the result before reading a
// section. The parent must not be null and keeps ownership of the object returned.
juce::DynamicObject* getObject (juce::DynamicObject* parent, const char* name)
{
    return parent->getProperty (name).getDynamicObject();
}

// A missing property gives an empty text. For a colour, parseColour turns that into 0xff000000,
// opaque black, whereas a section that is absent altogether leaves its colours at 0.
juce::String getText (juce::DynamicObject* object, const juce::String& name)
{
    return object->getProperty (name).toString();
}

bool getFlag (juce::DynamicObject* object, const char* name)
{
    return toCheckedBool (object->getProperty (name));
}

void readCallToAction (InAppMessage& message, juce::DynamicObject* cta)
{
    // The ending completes the key, as in "CTA_text_en". A language the service leaves out is
    // stored as an empty text, which reads the same as no entry.
    for (const auto& [ending, language] : languageEndings)
        message.setCtaText (getText (cta, juce::String ("CTA_text_") + ending), language);
    message.setHref (getText (cta, "href"));
    message.setCtaTextColour (getText (cta, "CTA_text_color"));
    message.setCtaBackgroundColour (getText (cta, "CTA_background_color"));
    message.setCtaBorderColour (getText (cta, "CTA_border_color"));
    message.webview = getFlag (cta, "webview");
    message.addUserInfo = getFlag (cta, "add_user_info");
}

void readDismiss (InAppMessage& message, juce::DynamicObject* dismiss)
{
    message.setDismissTextColour (getText (dismiss, "Dismiss_text_color"));
    for (const auto& [ending, language] : languageEndings)
        message.setDismissText (getText (dismiss, juce::String ("Dismiss_text_") + ending), language);
}

void readHeader (InAppMessage& message, juce::DynamicObject* header)
{
    // The service marks where the discount code goes with an angle-bracket placeholder; the panel shows the
    // part before it, the code, and the part after it.
    for (const auto& [ending, language] : languageEndings)
    {
        const auto text = getText (header, juce::String ("text_") + ending);
        // "Save <code> today" gives "Save " above and " today" below. Without "<" the whole text
        // goes on top, and without ">" the bottom stays empty.
        message.setHeaderTopText (text.upToFirstOccurrenceOf ("<", false, false), language);
        message.setHeaderBottomText (text.fromFirstOccurrenceOf (">", false, false), language);
    }
    message.setHeaderTextColour (getText (header, "text_color"));
}

void readFirstMessage (InAppMessage& message, juce::DynamicObject* first)
{
    // A reply without "message_info" or "message_1" never gets here, so show keeps its default of
    // false and addFromJson drops the message.
    message.show = getFlag (first, "show");
    message.setBorderColour (getText (first, "border_color"));
    message.setBackgroundColour (getText (first, "background_color"));
    if (auto* cta = getObject (first, "CTA_1"))
        readCallToAction (message, cta);
    if (auto* dismiss = getObject (first, "Dismiss_1"))
        readDismiss (message, dismiss);
    if (auto* header = getObject (first, "header_1"))
        readHeader (message, header);
    if (auto* promo = getObject (first, "promo_code"))
        message.setPromoCodeColour (getText (promo, "promo_code_color"));
}
} // namespace

InAppMessageQueue& InAppMessageQueue::getInstance()
{
    static InAppMessageQueue instance;
    return instance;
}

InAppMessage InAppMessageQueue::readMessage (juce::DynamicObject* object)
{
    InAppMessage message;
    if (object == nullptr)
        return message;

    message.messageName = getText (object, "message_name");
    message.messageId = getText (object, "message_id");
    message.segmentName = getText (object, "segment_name");
    message.segmentId = getText (object, "segment_id");
    // Lower ranks come first, so a message that falls back to 0 goes ahead of those with a
    // positive rank.
    message.messageRank = toCheckedInt (object->getProperty ("message_rank")).value_or (0);

    if (auto* info = getObject (object, "message_info"))
    {
        if (auto* first = getObject (info, "message_1"))
            readFirstMessage (message, first);
        if (auto* placeholders = getObject (info, "placeholders"))
            message.setDiscountCode (getText (placeholders, "discount_code"));
    }
    return message;
}

void InAppMessageQueue::addFromJson (juce::ValueTree appState, juce::DynamicObject* object)
{
    // Parsing needs no shared state and runs before the lock is taken. A null object yields a
    // default message, whose show flag is false, so nothing is queued.
    auto message = readMessage (object);
    const ScopedStateLock lock;
    // The dismissed check and the push share one hold of the lock, so a dismissal cannot slip in
    // between. Ids already in the queue are not compared: adding a message twice without clear()
    // keeps two copies.
    if (message.show && ! isInAppMessageDismissed (appState, message.messageId))
        messages.push (std::move (message));
}

void InAppMessageQueue::clear (juce::ValueTree appState)
{
    const ScopedStateLock lock;
    // std::priority_queue has no clear(), so an empty one is assigned.
    messages = {};
    appState.setProperty (AppStateKeys::TEMP_inAppMessageQueued, 0, nullptr);
}

int InAppMessageQueue::size() const
{
    const ScopedStateLock lock;
    return static_cast<int> (messages.size());
}

InAppMessage InAppMessageQueue::top() const
{
    const ScopedStateLock lock;
    // Returned by value, because a reference into the queue could be invalidated once the lock is
    // released. Messages of equal rank come out in no guaranteed order.
    return messages.empty() ? InAppMessage() : messages.top();
}

void InAppMessageQueue::dismissTop (juce::ValueTree appState)
{
    const ScopedStateLock lock;
    if (! messages.empty())
    {
        // The id has to be recorded before pop(), which destroys the message it is read from. With
        // ranks 1, 2 and 5 queued, rank 1 goes, rank 2 becomes the top and the count written below
        // is 2.
        addDismissedInAppMessage (appState, messages.top().messageId);
        messages.pop();
    }
    appState.setProperty (AppStateKeys::TEMP_inAppMessageQueued, size(), nullptr);
}

void addDismissedInAppMessage (juce::ValueTree appState, const juce::String& id)
{
    const ScopedStateLock lock;
    // The stored array is copied, extended and set again, because changing it in place would
    // bypass setProperty and the change notification it sends. An id already listed is appended
    // once more.
    juce::Array<juce::var> ids;
    if (const auto* stored = appState[AppStateKeys::InAppMessagesDismissed].getArray())
        ids = *stored;
    ids.add (id);
    appState.setProperty (AppStateKeys::InAppMessagesDismissed, ids, nullptr);
}

bool isInAppMessageDismissed (juce::ValueTree appState, const juce::String& id)
{
    const ScopedStateLock lock;
    // Elements are compared as text, so an id stored as the number 42 matches "42". A property
    // that is missing or is no array counts as nothing dismissed.
    if (const auto* ids = appState[AppStateKeys::InAppMessagesDismissed].getArray())
        for (const auto& stored : *ids)
            if (stored.toString() == id)
                return true;
    return false;
}
} // namespace tessary
