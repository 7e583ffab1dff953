#pragma once

#include "platform/loop/DescriptorWatch.h"
#include "platform/system/OwnedProcess.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace tessary
{
/** Keeps the page engines that the application has let go of until they have ended, and collects them then, so
    that none is left behind as a finished child. An engine that has not ended endLimitMs after it was let go
    (it hangs) is ended. When the framework shuts down, the engines still kept are ended and collected at once.

    Message thread. */
class EngineReaper : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    /** How long a released engine may take to end by itself: it ends within milliseconds of its channel's end.
        Whatever runs of its page is ended with it, within two seconds of the release even once the check's own
        period is added. */
    static constexpr juce::uint32 endLimitMs = 1500;

    /** Keeps `process`, whose channel has been closed, until it has ended. */
    static void keepUntilEnded (std::unique_ptr<platform::OwnedProcess> process);

    /** How many engines are kept now. */
    static int countKept();

    ~EngineReaper() override;

private:
    struct Kept
    {
        std::unique_ptr<platform::OwnedProcess> process;
        std::unique_ptr<platform::DescriptorWatch> watch;
        juce::uint32 releasedAt = 0;
    };

    static inline EngineReaper* instance = nullptr;
    std::vector<Kept> kept;

    EngineReaper() = default;

    void collectEnded();
    void timerCallback() override;
};
} // namespace tessary
