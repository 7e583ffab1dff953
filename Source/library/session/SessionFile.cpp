#include "library/session/SessionFile.h"

#include "core/AppInfo.h"
#include "core/JsonInput.h"
#include "library/files/FileWriting.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace tessary::library
{
namespace
{
std::mutex lastGoodLock;

// Made when first used, by which time the framework's object counters exist, so it is destroyed before they
// report what is left at exit.
juce::var& lastGoodSessionData()
{
    static juce::var data;
    return data;
}

void rememberLastGood (const juce::var& data)
{
    auto copy = data.clone();
    const std::lock_guard<std::mutex> guard (lastGoodLock);
    lastGoodSessionData() = std::move (copy);
}

juce::File getSessionFile() { return getProgramDataFilePath (sessionFileName); }

// Threads of this process take the mutex; other processes are kept out by a lock file named after the data
// folder. The file lock is taken once per thread: record locks belong to the process, so a nested release would
// drop the outer hold.
std::recursive_mutex sessionMutex;
thread_local int sessionLockDepth = 0;
thread_local std::unique_ptr<juce::InterProcessLock> sessionFileLock;

juce::String sessionLockName()
{
    const auto folder = getProgramDataFilePath ({}).getFullPathName();
    return "tessary-session-" + juce::String::toHexString (folder.hashCode64()) + ".lock";
}
} // namespace

juce::File getProgramDataFilePath (const juce::String& name)
{
    return getProgramDataFile (name);
}

bool readSignature (juce::InputStream& stream, const FileSignature& signature)
{
    if (stream.isExhausted())
        return false;

    FileSignature read {};
    if (stream.read (read.data(), (int) read.size()) != (int) read.size())
        return false;

    return read == signature;
}

bool writeSessionFileHeader (juce::OutputStream& stream)
{
    return stream.write (sessionFileHeader.data(), sessionFileHeader.size());
}

SessionFileLock::SessionFileLock()
{
    sessionMutex.lock();

    if (sessionLockDepth++ == 0)
    {
        sessionFileLock = std::make_unique<juce::InterProcessLock> (sessionLockName());
        // Without a lock file (an unwritable temporary folder) the process-wide lock still holds.
        sessionFileLock->enter (-1);
    }
}

SessionFileLock::~SessionFileLock()
{
    if (--sessionLockDepth == 0)
    {
        sessionFileLock->exit();
        sessionFileLock.reset();
    }

    sessionMutex.unlock();
}

juce::var loadSessionFile (const juce::File& path)
{
    juce::var result;

    if (path.existsAsFile())
    {
        if (auto stream = path.createInputStream(); stream != nullptr && readSignature (*stream, sessionFileHeader))
        {
            juce::MemoryBlock rest;
            stream->readIntoMemoryBlock (rest);
            result = parseOutsideJson ({ static_cast<const char*> (rest.getData()), rest.getSize() },
                                       JsonRoot::anyValue);
        }

        if (! result.isVoid())
            rememberLastGood (result);
    }

    if (result.isVoid())
    {
        auto copy = getLastGoodSessionData();

        if (! copy.isVoid())
        {
            result = copy;
            const SessionFileLock lock;
            saveSessionFile (getSessionFile(), copy);
        }
    }

    return result;
}

void saveSessionFile (const juce::File& path, juce::var& data)
{
    if (data.isVoid())
        data = juce::var (new juce::DynamicObject());

    juce::MemoryOutputStream content;

    if (! writeSessionFileHeader (content))
        return;

    content << juce::JSON::toString (data, true, 15);

    if (replaceFileAtomically (path, content.getMemoryBlock(), false))
        rememberLastGood (data);

    // Saves cut short by a crash leave their temporary file behind; a younger one may be another save's.
    deleteStaleTemporaryFilesOf (path, temporaryFileGracePeriod);
}

juce::var modifySessionFile (const std::function<void (juce::var& root)>& change)
{
    const SessionFileLock lock;
    const auto path = getSessionFile();
    auto root = loadSessionFile (path);
    change (root);
    saveSessionFile (path, root);
    return root;
}

juce::var getLastGoodSessionData()
{
    const std::lock_guard<std::mutex> guard (lastGoodLock);
    return lastGoodSessionData().clone();
}

void clearLastGoodSessionData()
{
    const std::lock_guard<std::mutex> guard (lastGoodLock);
    lastGoodSessionData() = juce::var();
}

int getStoredSessionCount (const juce::var& root)
{
    if (auto* object = root.getDynamicObject())
        return object->getProperties().size();

    return 0;
}

SessionResult getStoredSessionId (const juce::var& root, int index)
{
    if (index >= 0 && index < getStoredSessionCount (root))
        return makeSessionResult (0, root.getDynamicObject()->getProperties().getName (index).toString());

    return makeSessionResult (-1, {});
}

juce::DynamicObject* getSession (const juce::var& root, const juce::String& key)
{
    auto* object = root.getDynamicObject();

    if (object == nullptr || key.isEmpty())
        return nullptr;

    return object->getProperty (key).getDynamicObject();
}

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

    return toCheckedInt (session->getProperty (name)).value_or (defaultValue);
}

juce::var getSessionArray (const juce::DynamicObject* session, const juce::Identifier& name)
{
    if (session != nullptr)
        if (const auto value = session->getProperty (name); value.isArray())
            return value.clone();

    return juce::var (juce::Array<juce::var>());
}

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
    std::memset (destination + length, 0, capacity - length);
}

SessionResult makeSessionResult (int code, const juce::String& key)
{
    SessionResult result {};
    result.code = code;
    copyUtf8Field (key, result.sessionKey, sizeof (result.sessionKey));
    return result;
}
} // namespace tessary::library
