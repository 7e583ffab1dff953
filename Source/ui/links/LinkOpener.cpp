/*
 * Runs the desktop's opener for each accepted address on a worker thread, so the message thread
 * doesn't wait for it to end. Both entry points meet in start, which filters the address and adds
 * a worker; watch then waits for the opener, and report posts a failure back to the message
 * thread. The worker list belongs to the message thread; the workers share only the stop signal,
 * their finished flags and the failure report with it.
 */
#include "ui/links/LinkOpener.h"

#include "platform/system/BrowserOpener.h"
#include "ui/links/ExternalLink.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <iostream>

namespace tessary
{
namespace
{
juce::String describeFailedEnd (const platform::ProgramEnd& end)
{
    const juce::String opener (platform::browserOpenerName);

    if (end.exited)
        return opener + " exited with status " + juce::String (end.status);

    return opener + " was ended by signal " + juce::String (end.status);
}
} // namespace

LinkOpener::LinkOpener (FailureReport onFailure) : failureReport (std::make_shared<FailureReport> (std::move (onFailure)))
{
}

LinkOpener::~LinkOpener()
{
    // Has to come before the joins, which would otherwise last until each opener ends by itself.
    stopWatching.stop();

    for (auto& worker : workers)
        worker.thread.join();
}

void LinkOpener::open (const juce::String& address)
{
    start (address, false);
}

bool LinkOpener::openForPage (const juce::String& address)
{
    // Tested before admit, which counts a start, so an ignored address doesn't use up the page's
    // turn.
    if (! isWebAddress (address) && ! isMailAddress (address))
        return false;

    // Openers started through open don't count here, so they never hold up a page.
    const auto pageOpenerRuns = std::any_of (workers.begin(), workers.end(),
                                             [] (const Worker& worker) { return worker.forPage && ! *worker.finished; });

    if (! pageHandOvers.admit (HandOverPace::Clock::now(), pageOpenerRuns))
    {
        std::cerr << ("Refused to open " + address + ", asked for by a page: its last one is still being opened or "
                      "came too short a time ago\n").toStdString() << std::flush;
        return false;
    }

    start (address, true);
    return true;
}

void LinkOpener::start (const juce::String& asked, bool forPage)
{
    if (! isWebAddress (asked) && ! isMailAddress (asked))
        return;

    const auto address = isMailAddress (asked) ? withoutAttachments (asked) : asked;
    joinFinishedWorkers();

    auto finished = std::make_shared<std::atomic<bool>> (false);
    std::thread thread ([this, address, finished]
    {
        // The flag is set last, after any report is posted: isOpening relies on that order.
        watch (address);
        *finished = true;
    });
    workers.push_back ({ std::move (thread), std::move (finished), forPage });
}

bool LinkOpener::isOpening() const
{
    return std::any_of (workers.begin(), workers.end(), [] (const Worker& worker) { return ! *worker.finished; });
}

void LinkOpener::watch (const juce::String& address)
{
    auto opener = platform::startBrowserOpener (address.toStdString());

    if (! opener.has_value())
    {
        report (address, juce::String (platform::browserOpenerName) + " could not be started");
        return;
    }

    // Nothing when the wait was stopped: the opener's end no longer matters to anyone.
    if (const auto end = opener->waitForEnd (stopWatching); end.has_value() && ! end->succeeded())
        report (address, describeFailedEnd (*end));
}

void LinkOpener::report (const juce::String& address, const juce::String& reason)
{
    // For whoever runs the program: on its standard error, beside the opener's own complaint.
    std::cerr << ("Could not open " + address + " in the browser: " + reason + "\n").toStdString() << std::flush;

    // The message may run after this object is gone, so it captures no this; the weak pointer then
    // locks to null and the report is dropped.
    juce::MessageManager::callAsync ([weakReport = std::weak_ptr<FailureReport> (failureReport), address]
    {
        if (const auto onFailure = weakReport.lock())
            (*onFailure) (address);
    });
}

void LinkOpener::joinFinishedWorkers()
{
    // Running workers move to the front, finished ones to the back. A thread must be joined before
    // its Worker is erased, and these joins are short because the flag is the thread's last step.
    const auto finished = std::partition (workers.begin(), workers.end(),
                                          [] (const Worker& worker) { return ! *worker.finished; });

    for (auto worker = finished; worker != workers.end(); ++worker)
        worker->thread.join();

    workers.erase (finished, workers.end());
}
} // namespace tessary
