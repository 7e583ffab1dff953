#pragma once

#include "app/shell/SingleInstance.h"

#include <juce_core/juce_core.h>

namespace tessary
{
/** Why a launch neither runs nor reached the running instance, and the place the user can see to: a data folder
    that cannot be made or opened, what stands at the channel file of the running instance in place of the file it
    wrote (then the channel file), a data folder that takes no file (a full disk), or the running instance that did
    not answer or could not take the launch (then the data folder). The texts say it to the user: one line on
    standard error, and a title and a message for the screen.

    @code
    const auto refusal = LaunchRefusal::forOutcome (instance.getOutcome(), instance.getProblem());
    std::cerr << refusal.describeForStandardError() << std::endl;
    @endcode */
class LaunchRefusal
{
public:
    enum class Reason
    {
        dataFolderUnusable, ///< it cannot be made or opened
        channelIsAFolder,
        channelIsALink,
        channelIsANamedPipe,
        channelIsASocket,
        channelIsADevice,
        channelIsAFileOfAnotherUser, ///< or one this user may not open
        channelLeadsElsewhere,       ///< a file of this user's that does not lead to the running instance
        channelCannotBeWritten,      ///< no channel file stands, and the data folder takes no file
        instanceDoesNotAnswer,
        instanceOutOfFiles        ///< the running instance has as many files open as it may
    };

    /** The refusal of a launch that ended as `outcome` (any but Outcome::firstInstance and
        Outcome::shownRunningInstance), from what stands at the channel file now; `problem` is the system's reason
        that SingleInstance gave for Outcome::channelUnwritable. */
    static LaunchRefusal forOutcome (SingleInstance::Outcome outcome, const juce::String& problem = {});

    /** `problem`: for Reason::channelCannotBeWritten, why no file can be written, as the system says it. */
    LaunchRefusal (Reason reason, juce::File place, juce::String problem = {});

    Reason getReason() const noexcept { return reason; }

    /** The channel file, or the data folder. */
    const juce::File& getPlace() const noexcept { return place; }

    /** One line in English, the place's full path in it. */
    juce::String describeForStandardError() const;

    /** What the screen says, in the current translation: a title, then what stands in the way, and after the
        place's full path, what the user can do about it. */
    struct Message
    {
        juce::String title, beforePlace, afterPlace;
    };

    Message getMessage() const;

private:
    Reason reason;
    juce::File place;
    juce::String problem;
};
} // namespace tessary
