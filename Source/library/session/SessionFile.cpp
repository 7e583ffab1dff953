/*
 * Keeps the sessions in one file, a fixed header followed by JSON, and offers null-tolerant access
 * to the parsed tree. Each successful load or save also leaves a copy in memory, and
 * loadSessionFile falls back on that copy when the file cannot be used. Changes belong in
 * modifySessionFile, which holds the file lock from the load to the save. The accessors below it
 * work on a tree the caller already has and touch no file.
 */
#include "library/session/SessionFile.h"

#include "core/AppInfo.h"
#include "core/JsonInput.h"
#include "library/files/FileReading.h"
#include "library/files/FileWriting.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tessary::library
{
namespace
{
// Never destroyed: a synchronisation may still run on a worker while the process ends. Kept as JSON text, which
// is a deep copy by nature and holds none of the framework's tracked objects past the end of the process.
struct LastGood
{
    // Guards json; hold it for each read or write of that member.
    std::mutex lock;
    std::string json; // empty: no content
};

LastGood& lastGood()
{
    static auto* const kept = new LastGood();
    return *kept;
}

void rememberLastGood (const juce::var& data)
{
    // The text is made before the lock is taken, so other threads wait only for the move.
    auto json = data.isVoid() ? std::string() : juce::JSON::toString (data, true, 15).toStdString();
    const std::lock_guard<std::mutex> guard (lastGood().lock);
    lastGood().json = std::move (json);
}

juce::File getSessionFile() { return getProgramDataFilePath (sessionFileName); }
} // namespace

juce::File getProgramDataFilePath (const juce::String& name)
{
    return getProgramDataFile (name);
}

bool writeSessionFileHeader (juce::OutputStream& stream)
{
    return stream.write (sessionFileHeader.data(), sessionFileHeader.size());
}

// Gives the parsed file, else the last good copy, else void. A missing file, a wrong header and
// unreadable JSON all end in the same fallback. Loading can also write: the fallback copy is saved
// to the default session file, whichever path was asked for.
juce::var loadSessionFile (const juce::File& path)
{
    juce::var result;

    if (const auto content = readDataFolderFile (path, maximumSessionFileBytes);
        content.has_value() && startsWithSignature (*content, sessionFileHeader))
    {
        // The header check must come first, since it makes this substr valid. The view points into
        // content, which lives until the end of the if.
        result = parseOutsideJson (std::string_view (*content).substr (sessionFileHeader.size()), JsonRoot::anyValue);

        if (! result.isVoid())
            rememberLastGood (result);
    }

    if (result.isVoid())
    {
        auto copy = getLastGoodSessionData();

        if (! copy.isVoid())
        {
            // Set before the attempt to save, so the caller gets the copy even when the lock or
            // the save fails.
            result = copy;

            // Without the lock another writer may be saving: its file wins over this old copy.
            if (const SessionFileLock lock; lock.isHeld())
                saveSessionFile (getSessionFile(), copy);
        }
    }

    return result;
}

void saveSessionFile (const juce::File& path, juce::var& data)
{
    // Replaces the caller's variable too, so after the call it holds the empty object that is
    // being written.
    if (data.isVoid())
        data = juce::var (new juce::DynamicObject());

    juce::MemoryOutputStream content;

    // Everything is gathered in memory first; stopping here leaves the file on disk as it was.
    if (! writeSessionFileHeader (content))
        return;

    content << juce::JSON::toString (data, true, 15);

    // Remembered only once the file is replaced, so a failed save cannot make the fallback copy
    // newer than the file.
    if (replaceFileAtomically (path, content.getMemoryBlock(), true))
        rememberLastGood (data);

    // Saves cut short by a crash leave their temporary file behind; a younger one may be another save's.
    deleteStaleTemporaryFilesOf (path, temporaryFileGracePeriod);
}

// Runs change between a load and a save under one lock, so two callers cannot overwrite each
// other's work. An empty result means that change was not called. A returned root does not tell
// whether the save succeeded.
std::optional<juce::var> modifySessionFile (const std::function<void (juce::var& root)>& change)
{
    const SessionFileLock lock;

    if (! lock.isHeld())
        return std::nullopt;

    const auto path = getSessionFile();
    auto root = loadSessionFile (path);
    // root is still void here if there was neither a usable file nor a remembered copy, so change
    // must cope with that.
    change (root);
    saveSessionFile (path, root);
    return root;
}

juce::var getLastGoodSessionData()
{
    std::string json;

    {
        const std::lock_guard<std::mutex> guard (lastGood().lock);
        // Only the text is copied under the lock; parsing it afterwards gives each caller a tree
        // of its own.
        json = lastGood().json;
    }

    // Read as the file is: the framework's own reader would split each character beyond U+FFFF in two.
    return json.empty() ? juce::var() : parseOutsideJson (json, JsonRoot::anyValue);
}

void clearLastGoodSessionData()
{
    const std::lock_guard<std::mutex> guard (lastGood().lock);
    // From here until the next good load or save, a failed load returns void.
    lastGood().json.clear();
}

int getStoredSessionCount (const juce::var& root)
{
    // Counts every top-level member, including one whose value is no object and for which
    // getSession gives null.
    if (auto* object = root.getDynamicObject())
        return object->getProperties().size();

    return 0;
}

juce::String getFirstStoredSessionKey (const juce::var& root)
{
    // Also rules out a root that is no object, so the pointer below cannot be null.
    if (getStoredSessionCount (root) == 0)
        return {};

    return root.getDynamicObject()->getProperties().getName (0).toString();
}

SessionResult getStoredSessionId (const juce::var& root, int index)
{
    // With two sessions, 0 and 1 give a key; -1 and 2 give code -1 and an empty key.
    if (index >= 0 && index < getStoredSessionCount (root))
        return makeSessionResult (0, root.getDynamicObject()->getProperties().getName (index).toString());

    return makeSessionResult (-1, {});
}

// The pointer is borrowed: it is valid only while root, or another reference, keeps the session
// alive.
juce::DynamicObject* getSession (const juce::var& root, const juce::String& key)
{
    auto* object = root.getDynamicObject();

    if (object == nullptr || key.isEmpty())
        return nullptr;

    return object->getProperty (key).getDynamicObject();
}

// Finds or creates the session and sets its URL, leaving its other members alone. A void root
// becomes an object; any other non-object root is left as it is and gives null. The returned
// pointer is borrowed from root.
juce::DynamicObject* setStoredSessionUrl (juce::var& root, const juce::String& key, const juce::String& url)
{
    if (root.isVoid())
        root = juce::var (new juce::DynamicObject());

    auto* object = root.getDynamicObject();

    // An empty name is no valid JSON property of ours and could not be found again.
    if (object == nullptr || key.isEmpty())
        return nullptr;

    auto* session = object->getProperty (key).getDynamicObject();

    if (session == nullptr)
    {
        session = new juce::DynamicObject();
        // The var takes shared ownership of the new object, which keeps the bare pointer valid
        // after this line.
        object->setProperty (key, juce::var (session));
    }

    session->setProperty (sessionKeys::sessionUrl, url);
    return session;
}

juce::String getStoredHrtfId (const juce::var& root, const juce::String& key)
{
    return getSessionHrtfId (getSession (root, key));
}

juce::String getStoredSessionUrl (const juce::var& root, const juce::String& key)
{
    return getSessionUrl (getSession (root, key));
}

juce::String getSessionHrtfId (const juce::DynamicObject* session)
{
    return getSessionString (session, sessionKeys::currentHrtfId);
}

juce::String getSessionUrl (const juce::DynamicObject* session)
{
    return getSessionString (session, sessionKeys::sessionUrl);
}

juce::String getSessionString (const juce::DynamicObject* session, const juce::Identifier& name)
{
    if (session == nullptr || ! session->hasProperty (name))
        return {};

    return session->getProperty (name).toString();
}

int getSessionInt (const juce::DynamicObject* session, const juce::Identifier& name, int defaultValue)
{
    if (session == nullptr || ! session->hasProperty (name))
        return defaultValue;

    // A value that is present but does not convert gives the default as well.
    return toCheckedInt (session->getProperty (name)).value_or (defaultValue);
}

juce::var getSessionArray (const juce::DynamicObject* session, const juce::Identifier& name)
{
    if (session != nullptr)
        if (const auto value = session->getProperty (name); value.isArray())
            return value.clone();

    return juce::var (juce::Array<juce::var>());
}

// Accepts null, so the result of getSession can be passed straight in; nothing is stored then.
void setSessionString (juce::DynamicObject* session, const juce::Identifier& name, const juce::String& value)
{
    if (session != nullptr)
        session->setProperty (name, value);
}

void setSessionInt (juce::DynamicObject* session, const juce::Identifier& name, int value)
{
    if (session != nullptr)
        session->setProperty (name, value);
}

void setSessionArray (juce::DynamicObject* session, const juce::Identifier& name, const juce::var& value)
{
    if (session != nullptr)
        session->setProperty (name, value);
}

// Copies as many whole characters as fit and always terminates the field. "abé" is 4 bytes; with
// capacity 4, length starts at 3, byte 3 is the second half of "é", so length drops to 2 and "ab"
// is stored, followed by two zeros.
void copyUtf8Field (const juce::String& text, char* destination, size_t capacity)
{
    if (destination == nullptr || capacity == 0)
        return;

    const auto* utf8 = text.toRawUTF8();
    auto length = std::min (std::strlen (utf8), capacity - 1);

    // Step back over continuation bytes so that no character is cut in half.
    if (length < std::strlen (utf8))
        while (length > 0 && (static_cast<unsigned char> (utf8[length]) & 0xC0) == 0x80)
            --length;

    std::memcpy (destination, utf8, length);
    // Clears the whole rest of the field, which both ends the text and removes earlier bytes.
    std::memset (destination + length, 0, capacity - length);
}

SessionResult makeSessionResult (int code, const juce::String& key)
{
    SessionResult result {};
    result.code = code;
    // sizeof gives the capacity only while sessionKey is an array inside the struct; a longer key
    // is shortened to fit.
    copyUtf8Field (key, result.sessionKey, sizeof (result.sessionKey));
    return result;
}
} // namespace tessary::library
