// Any bytes after the signature of a session file: the load, the session queries and a save and load again.
// Every text they hand on is valid UTF-8.
#include "FuzzSupport.h"

#include "library/session/SessionFile.h"
#include "library/sync/ProfileSync.h"

#include <algorithm>

namespace
{
void querySessions (const juce::var& root)
{
    using namespace tessary::library;
    const int count = std::min (getStoredSessionCount (root), 8);

    for (int i = -1; i <= count; ++i)
    {
        const auto result = getStoredSessionId (root, i);
        tessary::fuzz::requireValidUtf8 (juce::String::fromUTF8 (result.sessionKey));
        const auto* session = getSession (root, juce::String::fromUTF8 (result.sessionKey));
        getSessionInt (session, sessionKeys::imageInfoIndex, -1);
        getSessionUrl (session).toStdString();
        parseStoredEqId (getSessionString (session, sessionKeys::currentHpeqId));
        parseStoredEqId (getSessionString (session, sessionKeys::currentPresetEqId));

        const auto images = getSessionArray (session, sessionKeys::profileInfoImageInfo);
        for (const auto& image : *images.getArray())
            image.getProperty ("name", {}).toString().toStdString();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace tessary::library;
    const auto file = tessary::fuzz::getDataFolder().getChildFile (sessionFileName);

    juce::MemoryOutputStream content;
    writeSessionFileHeader (content);
    content.write (data, size);
    file.replaceWithData (content.getData(), content.getDataSize());

    clearLastGoodSessionData();
    auto root = loadSessionFile (file);
    tessary::fuzz::requireValidTexts (root);
    querySessions (root);

    // What was read is written back as the library does, and read again.
    if (root.isObject())
    {
        saveSessionFile (file, root);
        clearLastGoodSessionData();
        querySessions (loadSessionFile (file));
    }
    return 0;
}
