#include "app/LaunchRefusal.h"

#include "core/AppInfo.h"
#include "localisation/Localisation.h"
#include "state/AppKeys.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace tessary
{
namespace
{
LaunchRefusal::Reason whatStandsAt (const juce::File& lockFile)
{
    using Reason = LaunchRefusal::Reason;
    namespace fs = std::filesystem;

    // A link is told as what it is, not as what it leads to.
    std::error_code unreadable;
    const auto type = fs::symlink_status (lockFile.getFullPathName().toStdString(), unreadable).type();

    switch (type)
    {
        case fs::file_type::symlink: return Reason::lockIsALink;
        case fs::file_type::directory: return Reason::lockIsAFolder;
        case fs::file_type::fifo: return Reason::lockIsANamedPipe;
        case fs::file_type::socket: return Reason::lockIsASocket;
        case fs::file_type::block:
        case fs::file_type::character: return Reason::lockIsADevice;
        case fs::file_type::regular: return Reason::lockIsAFileOfAnotherUser;
        case fs::file_type::none:
        case fs::file_type::not_found:
        case fs::file_type::unknown: break;
    }

    return Reason::lockCannotBeMade;
}

const char* messageKeyFor (LaunchRefusal::Reason reason)
{
    using Reason = LaunchRefusal::Reason;

    switch (reason)
    {
        case Reason::lockIsAFolder: return LocalisationKeys::instance_lock_folder_txt;
        case Reason::lockIsALink: return LocalisationKeys::instance_lock_link_txt;
        case Reason::lockIsANamedPipe: return LocalisationKeys::instance_lock_pipe_txt;
        case Reason::lockIsASocket: return LocalisationKeys::instance_lock_socket_txt;
        case Reason::lockIsADevice: return LocalisationKeys::instance_lock_device_txt;
        case Reason::lockIsAFileOfAnotherUser: return LocalisationKeys::instance_lock_foreign_txt;
        case Reason::lockCannotBeMade: return LocalisationKeys::instance_lock_unusable_txt;
        case Reason::instanceOutOfFiles: return LocalisationKeys::instance_out_of_files_txt;
        case Reason::instanceDoesNotAnswer: break;
    }

    return LocalisationKeys::instance_no_answer_txt;
}

juce::String secondsOf (std::chrono::milliseconds duration)
{
    return juce::String (std::chrono::duration_cast<std::chrono::seconds> (duration).count());
}
} // namespace

LaunchRefusal LaunchRefusal::forOutcome (SingleInstance::Outcome outcome)
{
    if (outcome == SingleInstance::Outcome::lockUnusable)
    {
        const auto lockFile = SingleInstance::getLockFile();
        return { whatStandsAt (lockFile), lockFile };
    }

    if (outcome == SingleInstance::Outcome::runningInstanceOutOfFiles)
        return { Reason::instanceOutOfFiles, getProgramDataFolder() };

    return { Reason::instanceDoesNotAnswer, getProgramDataFolder() };
}

LaunchRefusal::LaunchRefusal (Reason why, juce::File where) : reason (why), place (std::move (where))
{
}

juce::String LaunchRefusal::describeForStandardError() const
{
    const juce::String start = juce::String (applicationName) + " does not start: ";

    if (reason == Reason::instanceOutOfFiles)
        return start + "another instance runs on the data folder " + place.getFullPathName()
             + " but has as many files open as it may, and could not take this launch.";

    if (reason != Reason::instanceDoesNotAnswer)
        return start + "its instance lock " + place.getFullPathName()
             + " cannot be used (it must be a plain file of this user's own, in a folder this user can write),"
               " and no running instance answered.";

    return start + "another instance runs on the data folder " + place.getFullPathName() + " and did not answer within "
         + secondsOf (SingleInstance::handOverLimit) + " s.";
}

LaunchRefusal::Message LaunchRefusal::getMessage() const
{
    // The window shows the path in a field of its own, so the text is split where the path goes rather than
    // filled in: the program's lookup would also cut a folder's name at a "[", which it takes for a link.
    const juce::String placeholder ("{_}");
    auto text = juce::translate (messageKeyFor (reason));

    if (const auto seconds = text.indexOf (placeholder); seconds >= 0 && reason == Reason::instanceDoesNotAnswer)
        text = text.replaceSection (seconds, placeholder.length(), secondsOf (SingleInstance::handOverLimit));

    return { getLocalisedText (LocalisationKeys::launch_refused_title_txt),
             text.upToFirstOccurrenceOf (placeholder, false, false).trim(),
             text.fromFirstOccurrenceOf (placeholder, false, false).trim() };
}
} // namespace tessary
