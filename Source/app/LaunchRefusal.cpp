/*
 * Turns the outcome of a failed launch into a reason with a place, and that pair into words for
 * the user. When the channel file is at fault, the file system is asked what stands there, and the
 * answer narrows the reason. From then on the object only holds values: both texts are built from
 * the stored reason, place and system message, without another look at the disk. The reason also
 * fixes what the place is, the channel file or the data folder, and the texts depend on that
 * pairing.
 */
#include "app/LaunchRefusal.h"

#include "core/AppInfo.h"
#include "localisation/Localisation.h"
#include "platform/system/FileReading.h"
#include "state/AppKeys.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace tessary
{
namespace
{
/** What stands at a file of the instance's, told as itself: a link is not followed. */
enum class Standing
{
    nothing,
    folder,
    link,
    namedPipe,
    socket,
    device,
    fileOfThisUser,
    fileOfAnotherUser
};

// Sorts the path by its file type and asks about ownership for a regular file only. A path that is
// absent, or whose type cannot be found out, comes back as Standing::nothing.
Standing whatStandsAt (const juce::File& file)
{
    namespace fs = std::filesystem;
    const auto path = file.getFullPathName().toStdString();

    // Never read: passing it selects the overload that does not throw on a file system error. A
    // failure then shows in the type, as none, not_found or unknown, which the switch handles.
    std::error_code unreadable;
    // It has to be symlink_status: plain status follows a link and would report its target, so
    // Standing::link could never be returned.
    const auto type = fs::symlink_status (path, unreadable).type();

    switch (type)
    {
        case fs::file_type::symlink: return Standing::link;
        case fs::file_type::directory: return Standing::folder;
        case fs::file_type::fifo: return Standing::namedPipe;
        case fs::file_type::socket: return Standing::socket;
        case fs::file_type::block:
        case fs::file_type::character: return Standing::device;
        case fs::file_type::regular:
            return platform::isOwnedByThisUser (path) ? Standing::fileOfThisUser : Standing::fileOfAnotherUser;
        case fs::file_type::none:
        case fs::file_type::not_found:
        case fs::file_type::unknown: break;
    }

    return Standing::nothing;
}

/** A channel file that has gone since the launch looked leads nowhere as much as one that names no instance. */
LaunchRefusal::Reason channelReasonFor (Standing standing)
{
    using Reason = LaunchRefusal::Reason;

    switch (standing)
    {
        case Standing::link: return Reason::channelIsALink;
        case Standing::folder: return Reason::channelIsAFolder;
        case Standing::namedPipe: return Reason::channelIsANamedPipe;
        case Standing::socket: return Reason::channelIsASocket;
        case Standing::device: return Reason::channelIsADevice;
        case Standing::fileOfAnotherUser: return Reason::channelIsAFileOfAnotherUser;
        // A file of this user's is no obstacle by its kind. This function is asked only once the
        // channel has proved unusable, so what is left to say is that the file leads elsewhere.
        case Standing::fileOfThisUser:
        case Standing::nothing: break;
    }

    return Reason::channelLeadsElsewhere;
}

// Gives a key, which getMessage still has to translate. The result is never null:
// instanceDoesNotAnswer leaves the switch and takes the return at the end.
const char* messageKeyFor (LaunchRefusal::Reason reason)
{
    using Reason = LaunchRefusal::Reason;

    switch (reason)
    {
        case Reason::dataFolderUnusable: return LocalisationKeys::instance_data_folder_unusable_txt;
        case Reason::channelIsAFolder: return LocalisationKeys::instance_channel_folder_txt;
        case Reason::channelIsALink: return LocalisationKeys::instance_channel_link_txt;
        case Reason::channelIsANamedPipe: return LocalisationKeys::instance_channel_pipe_txt;
        case Reason::channelIsASocket: return LocalisationKeys::instance_channel_socket_txt;
        case Reason::channelIsADevice: return LocalisationKeys::instance_channel_device_txt;
        case Reason::channelIsAFileOfAnotherUser: return LocalisationKeys::instance_channel_foreign_txt;
        case Reason::channelLeadsElsewhere: return LocalisationKeys::instance_channel_elsewhere_txt;
        case Reason::channelCannotBeWritten: return LocalisationKeys::instance_channel_unwritable_txt;
        case Reason::instanceOutOfFiles: return LocalisationKeys::instance_out_of_files_txt;
        case Reason::instanceDoesNotAnswer: break;
    }

    return LocalisationKeys::instance_no_answer_txt;
}

/** What stands at the channel file, for the line on standard error; null for a refusal that is not about it. */
const char* channelStandingFor (LaunchRefusal::Reason reason)
{
    using Reason = LaunchRefusal::Reason;

    // The reasons with words here are the ones whose place is the channel file; the others stand
    // with the data folder. describeForStandardError uses the null to tell the two groups apart,
    // so a new channel reason needs its words here and the channel file as its place.
    switch (reason)
    {
        case Reason::channelIsAFolder: return "is a folder";
        case Reason::channelIsALink: return "is a symbolic link";
        case Reason::channelIsANamedPipe: return "is a named pipe";
        case Reason::channelIsASocket: return "is a socket";
        case Reason::channelIsADevice: return "is a device file";
        case Reason::channelIsAFileOfAnotherUser: return "belongs to another user, or cannot be opened";
        case Reason::channelLeadsElsewhere: return "has been replaced and does not lead to it";
        case Reason::dataFolderUnusable:
        case Reason::channelCannotBeWritten:
        case Reason::instanceDoesNotAnswer:
        case Reason::instanceOutOfFiles: break;
    }

    return nullptr;
}

// Whole seconds, cut and not rounded: 2500 ms gives "2", and anything under 1000 ms gives "0".
juce::String secondsOf (std::chrono::milliseconds duration)
{
    return juce::String (std::chrono::duration_cast<std::chrono::seconds> (duration).count());
}
} // namespace

// Maps each outcome to one reason. The system's message is kept for channelUnwritable alone; for
// the other outcomes `problem` is dropped and the stored one stays empty.
LaunchRefusal LaunchRefusal::forOutcome (SingleInstance::Outcome outcome, const juce::String& problem)
{
    if (outcome == SingleInstance::Outcome::dataFolderUnusable)
        return { Reason::dataFolderUnusable, getProgramDataFolder() };

    if (outcome == SingleInstance::Outcome::channelUnwritable)
        return { Reason::channelCannotBeWritten, getProgramDataFolder(), problem };

    if (outcome == SingleInstance::Outcome::channelUnusable)
    {
        // The outcome says only that the channel is unusable, so the cause is looked up now. With
        // a symbolic link at the path, for example, whatStandsAt gives Standing::link and the
        // reason becomes channelIsALink, with the link's own path as the place.
        const auto channelFile = SingleInstance::getChannelFile();
        return { channelReasonFor (whatStandsAt (channelFile)), channelFile };
    }

    if (outcome == SingleInstance::Outcome::runningInstanceOutOfFiles)
        return { Reason::instanceOutOfFiles, getProgramDataFolder() };

    // Reached by every outcome not tested above. The two that are no refusal would also be told as
    // "does not answer", so the caller has to keep them out.
    return { Reason::instanceDoesNotAnswer, getProgramDataFolder() };
}

LaunchRefusal::LaunchRefusal (Reason why, juce::File where, juce::String systemReason)
    : reason (why), place (std::move (where)), problem (std::move (systemReason))
{
}

// The reasons exclude one another, so each test settles its own sentence. The last return has no
// test and serves instanceDoesNotAnswer.
juce::String LaunchRefusal::describeForStandardError() const
{
    const juce::String start = juce::String (applicationName) + " does not start: ";

    if (reason == Reason::instanceOutOfFiles)
        return start + "another instance runs on the data folder " + place.getFullPathName()
             + " but has as many files open as it may, and could not take this launch.";

    // Here the place is the channel file, so the data folder is its parent; in the other sentences
    // the place is the data folder itself.
    if (const auto* standing = channelStandingFor (reason))
        return start + "another instance runs on the data folder " + place.getParentDirectory().getFullPathName()
             + ", but its channel file " + place.getFullPathName() + " " + standing
             + ", so this launch cannot reach it. Quit the running instance, then start the application again.";

    if (reason == Reason::channelCannotBeWritten)
        return start + "another instance runs on the data folder " + place.getFullPathName()
             + ", but no file can be written there (" + problem
             + "), so it could not write the channel file through which a launch reaches it. Make room on the disk,"
               " quit the running instance, then start the application again.";

    if (reason == Reason::dataFolderUnusable)
        return start + "its data folder " + place.getFullPathName()
             + " cannot be made or opened (it must be a folder this user can write), and no running instance answered.";

    return start + "another instance runs on the data folder " + place.getFullPathName() + " and did not answer within "
         + secondsOf (SingleInstance::handOverLimit) + " s.";
}

LaunchRefusal::Message LaunchRefusal::getMessage() const
{
    // The window shows the path in a field of its own, so the text is split where the path goes rather than
    // filled in: the program's lookup would also cut a folder's name at a "[", which it takes for a link.
    const juce::String placeholder ("{_}");
    // From here `text` may hold two placeholders, one or none. The last one marks where the path
    // goes and must survive until the split below.
    auto text = juce::translate (messageKeyFor (reason));

    // The first of two placeholders takes what the text says of the moment: the seconds waited, or the system's
    // reason.
    const auto filling = reason == Reason::instanceDoesNotAnswer ? secondsOf (SingleInstance::handOverLimit) : problem;

    // Filled only when there are two. In "Waited {_} s at {_}." the first is at 7 and the last at
    // 16, so with 5 seconds the text becomes "Waited 5 s at {_}." With a single placeholder both
    // searches give the same index and it is left for the path; with none, `first` is -1.
    if (const auto first = text.indexOf (placeholder); first >= 0 && text.lastIndexOf (placeholder) != first)
        text = text.replaceSection (first, placeholder.length(), filling);

    // Splits at the placeholder that is left and drops it. If there is none, the whole text goes
    // before the path and the part after it is empty.
    return { getLocalisedText (LocalisationKeys::launch_refused_title_txt),
             text.upToFirstOccurrenceOf (placeholder, false, false).trim(),
             text.fromFirstOccurrenceOf (placeholder, false, false).trim() };
}
} // namespace tessary
