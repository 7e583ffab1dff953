#pragma once

#include "app/shell/SingleInstance.h"

#include <juce_core/juce_core.h>

namespace tessary
{
/** Why a launch neither runs nor reached the running instance, and the place the user can see to: what stands
    at the instance lock (then the lock file), what stands at the channel file of the running instance in place
    of the file it wrote (then the channel file), or the running instance that did not answer or could not take
    the launch (then the data folder). The texts say it to the user: one line on standard error, and a title and
    a message for the screen.

    @code
    const auto refusal = LaunchRefusal::forOutcome (instance.getOutcome());
    std::cerr << refusal.describeForStandardError() << std::endl;
    @endcode */
class LaunchRefusal
{
public:
    enum class Reason
    {
        lockIsAFolder,
        lockIsALink,
        lockIsANamedPipe,
        lockIsASocket,
        lockIsADevice,
        lockIsAFileOfAnotherUser, ///< or one this user may not open
        lockCannotBeMade,         ///< nothing stands there: its folder cannot be written
        channelIsAFolder,
        channelIsALink,
        channelIsANamedPipe,
        channelIsASocket,
        channelIsADevice,
        channelIsAFileOfAnotherUser, ///< or one this user may not open
        channelLeadsElsewhere,       ///< a file of this user's that does not lead to the running instance
        instanceDoesNotAnswer,
        instanceOutOfFiles        ///< the running instance has as many files open as it may
    };

    /** The refusal of a launch that ended as `outcome` (Outcome::lockUnusable, Outcome::channelUnusable,
        Outcome::noAnswer or Outcome::runningInstanceOutOfFiles), from what stands at the lock file or the channel
        file now. */
    static LaunchRefusal forOutcome (SingleInstance::Outcome outcome);

    LaunchRefusal (Reason reason, juce::File place);

    Reason getReason() const noexcept { return reason; }

    /** The lock file, the channel file, or the data folder of the running instance. */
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
};
} // namespace tessary
