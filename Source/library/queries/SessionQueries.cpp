/*
 * Answers questions about the stored sessions and writes an id into the first of them. Every query
 * loads the session file afresh through loadStoredSessions, so an index or key from one call may
 * no longer match in the next if the file changed in between. makeSessionInfo2 hands out
 * C-allocated memory, which releaseSessionInfo2 frees as a whole. The one write goes through
 * modifySessionFile.
 */
#include "library/queries/SessionQueries.h"

#include "library/session/SessionFile.h"

#include <cstdlib>
#include <cstring>

namespace tessary::library
{
namespace
{
juce::var loadStoredSessions()
{
    return loadSessionFile (getProgramDataFilePath (sessionFileName));
}
} // namespace

int countStoredSessions()
{
    return getStoredSessionCount (loadStoredSessions());
}

SessionResult findStoredSessionId (int index)
{
    return getStoredSessionId (loadStoredSessions(), index);
}

LocalSessionInfo findSessionInfo (const juce::String& sessionKey)
{
    LocalSessionInfo info {};
    const auto hrtfId = getStoredHrtfId (loadStoredSessions(), sessionKey);
    // -1 covers both an unknown key and a session without a stored id.
    info.status = hrtfId.isEmpty() ? -1 : 0;
    copyUtf8Field (hrtfId, info.hrtfId, sizeof (info.hrtfId));
    return info;
}

char* mallocCopyString (const juce::String& text)
{
    if (text.isEmpty())
        return nullptr;

    // The count leaves out the terminator, so one more byte is allocated and copied: "é1" counts 3
    // and takes 4.
    const auto size = text.getNumBytesAsUTF8();
    auto* copy = static_cast<char*> (std::malloc (size + 1));

    if (copy != nullptr)
        std::memcpy (copy, text.toRawUTF8(), size + 1);

    return copy;
}

LocalSessionInfo2* makeSessionInfo2 (const juce::String& sessionKey)
{
    // root must outlive session, which is a bare pointer into the tree that root owns.
    const auto root = loadStoredSessions();
    const auto* session = getSession (root, sessionKey);

    if (session == nullptr)
        return nullptr;

    // Zeroed memory keeps each pointer not yet filled null, so releaseSessionInfo2 can also free a
    // half-built record.
    auto* info = static_cast<LocalSessionInfo2*> (std::calloc (1, sizeof (LocalSessionInfo2)));

    if (info == nullptr)
        return nullptr;

    info->currentTessaryId = mallocCopyString (getSessionString (session, sessionKeys::currentTessaryId));
    info->currentHrtfId = mallocCopyString (getSessionString (session, sessionKeys::currentHrtfId));
    info->currentImgId = mallocCopyString (getSessionString (session, sessionKeys::currentImgId));
    info->imageInfoIndex = getSessionInt (session, sessionKeys::imageInfoIndex, 0);

    const auto images = getSessionArray (session, sessionKeys::profileInfoImageInfo);
    const auto count = images.size();

    if (count > 0)
    {
        info->images = static_cast<ImageInfo*> (std::calloc ((size_t) count, sizeof (ImageInfo)));

        if (info->images == nullptr)
        {
            releaseSessionInfo2 (info);
            return nullptr;
        }

        info->imageCount = count;

        for (int i = 0; i < count; ++i)
        {
            // An element that is no object keeps its zeroed slot, so position i here stays
            // position i in the stored array.
            if (const auto& image = images[i]; image.isObject())
            {
                info->images[i].imgId = mallocCopyString (image.getProperty ("img_id", {}).toString());
                info->images[i].name = mallocCopyString (image.getProperty ("name", {}).toString());
            }
        }
    }

    info->status = 0;
    return info;
}

void releaseSessionInfo2 (LocalSessionInfo2* info)
{
    if (info == nullptr)
        return;

    std::free (info->currentImgId);
    std::free (info->currentHrtfId);
    std::free (info->currentTessaryId);

    if (info->images != nullptr)
        for (int i = 0; i < info->imageCount; ++i)
        {
            std::free (info->images[i].imgId);
            std::free (info->images[i].name);
        }

    std::free (info->images);
    std::free (info);
}

void saveIdInFirstSession (const juce::Identifier& name, size_t id)
{
    modifySessionFile ([&] (juce::var& root)
    {
        // With no session stored, the key is empty, getSession gives null and setSessionString
        // does nothing. The cast selects the unsigned 64-bit constructor, so large ids do not turn
        // negative.
        setSessionString (getSession (root, getFirstStoredSessionKey (root)), name, juce::String ((juce::uint64) id));
    });
}
} // namespace tessary::library
