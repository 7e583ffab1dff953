/*
 * Holds the work behind three application commands: raising the QR view, turning the library's
 * error log into a localised message, and deleting old temporary files. The first two report only
 * through the state tree, taking the state lock around their access to it; the third works on the
 * disk alone and returns a count.
 */
#include "app/shell/CommandBodies.h"

#include "core/AppInfo.h"
#include "core/Utf8Text.h"
#include "library/sync/ProfileSync.h"
#include "localisation/Localisation.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"

namespace tessary
{
namespace
{
/** The library writes a code and at most two byte counts: far below this. */
constexpr std::size_t maxErrorLogBytes = 4096;
} // namespace

void showQrWhenHrtfsLeft (juce::ValueTree appState)
{
    const ScopedStateLock lock;

    // An unset property converts to 0, so the view stays as it is.
    if ((int) appState[AppStateKeys::UserHRTFsLeft] > 0)
        appState.setProperty (AppStateKeys::TEMP_QRViewVisible, true, nullptr);
}

juce::String getDllErrorText (const juce::String& token)
{
    if (token == "2")
        return getLocalisedText (LocalisationKeys::RES_FAIL_CONNECTION);
    if (token == "7")
        return getLocalisedText (LocalisationKeys::RES_FAIL_HRTF_DOWNLOAD);
    if (token == "8")
        return getLocalisedText (LocalisationKeys::RES_FAIL_HRTF_SAVE);
    if (token == "9")
        return getLocalisedText (LocalisationKeys::RES_FAIL_HRTF_CORRUPT);
    return {};
}

void checkDllErrorLog (juce::ValueTree appState)
{
    {
        // This scope ends before the file is read, so the lock is not held during disk access.
        // Clearing first means that the early returns below leave no old message.
        const ScopedStateLock lock;
        appState.setProperty (AppStateKeys::TEMP_ErrorMessageDLL, juce::String(), nullptr);
    }

    const auto content = readUtf8TextFile (getProgramDataFile ("error.log"), maxErrorLogBytes);

    if (! content.has_value())
        return;

    // With "7 1024 512" the token is "7"; a text without a blank is taken whole.
    const auto token = content->upToFirstOccurrenceOf (" ", false, false);
    const auto text = getDllErrorText (token);

    if (text.isEmpty())
        return;

    const ScopedStateLock lock;
    // The code goes in before the message, so a listener woken by the message already finds its
    // code.
    appState.setProperty (AppStateKeys::TEMP_ErrorCodeDLL, token, nullptr);
    appState.setProperty (AppStateKeys::TEMP_ErrorMessageDLL, text, nullptr);
}

int clearTempFiles (const juce::File& folder, std::chrono::milliseconds gracePeriod)
{
    // With a grace period of 60000 ms at 12:00:00, a file last changed at 11:59:00 or earlier
    // goes.
    const auto cutoff = juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds ((juce::int64) gracePeriod.count());
    int deleted = 0;

    // The framework's wildcard is case-sensitive here, so the prefix is compared by hand.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (entry.getFile().getFileName().startsWithIgnoreCase ("temp_") && entry.getModificationTime() <= cutoff
            && entry.getFile().deleteFile())
            ++deleted;

    return deleted;
}

int clearTempFiles()
{
    return clearTempFiles (getProgramDataFolder(), library::temporaryFileGracePeriod);
}
} // namespace tessary
