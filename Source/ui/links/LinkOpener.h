#pragma once

#include "platform/system/StoppableWait.h"
#include "ui/links/HandOverPace.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace tessary
{
/** Opens web addresses in the user's default browser, and mail addresses in the user's mail program, and says,
    on the message thread, when one could not be opened: the desktop's opener is missing or ends with a failure
    (it found no browser to ask). Each address is watched by a worker of its own until its opener ends, which
    may be as late as the browser's end; the worker writes each failure to the standard error before it
    reports it. It is the one door through which every address reaches the desktop: a mail address goes without
    the files it names to attach (withoutAttachments), and the addresses that a web page asks for are paced
    (HandOverPace).

    @code
    LinkOpener opener { [this] (const juce::String& address) { showCouldNotOpen (address); } };
    opener.open ("https://example.test/help");
    @endcode

    Message thread, except where a function says otherwise. */
class LinkOpener
{
public:
    using FailureReport = std::function<void (const juce::String& address)>;

    /** `onFailure` gets the address that could not be opened, on the message thread, as long as this object
        lives. */
    explicit LinkOpener (FailureReport onFailure);

    /** Stops watching the openers that still run (they go on without it) and joins the workers. */
    ~LinkOpener();

    /** Hands a web or mail address (see isWebAddress, isMailAddress) to the desktop and returns at once; anything
        else is ignored. */
    void open (const juce::String& address);

    /** As open, for an address that a web page asked for: refused, with a line on the standard error, while the
        opener of the page's last one still runs or within HandOverPace::minimumGap of its start. True when it
        went to the desktop. */
    bool openForPage (const juce::String& address);

    /** True while a worker still watches an opener; once false, every failure so far has been posted. */
    bool isOpening() const;

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
        bool forPage = false;
    };

    std::shared_ptr<FailureReport> failureReport;
    platform::StoppableWait stopWatching;
    std::vector<Worker> workers;
    HandOverPace pageHandOvers;

    void start (const juce::String& address, bool forPage);
    void watch (const juce::String& address);
    void report (const juce::String& address, const juce::String& reason);
    void joinFinishedWorkers();

    JUCE_DECLARE_NON_COPYABLE (LinkOpener)
};
} // namespace tessary
