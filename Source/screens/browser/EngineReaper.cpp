#include "screens/browser/EngineReaper.h"

namespace tessary
{
namespace
{
/** How often lingering engines are looked at; also how often one is asked whether it has ended where the
    system offers no descriptor that says so. */
constexpr int checkIntervalMs = 100;
} // namespace

void EngineReaper::keepUntilEnded (std::unique_ptr<platform::OwnedProcess> process)
{
    if (process == nullptr)
        return;

    if (instance == nullptr)
        instance = new EngineReaper();

    std::unique_ptr<platform::DescriptorWatch> watch;

    if (const auto end = process->getEndDescriptor(); end >= 0)
        watch = platform::DescriptorWatch::start (end, [] { instance->collectEnded(); });

    instance->kept.push_back ({ std::move (process), std::move (watch), juce::Time::getMillisecondCounter() });
    instance->startTimer (checkIntervalMs);
}

int EngineReaper::countKept()
{
    return instance != nullptr ? static_cast<int> (instance->kept.size()) : 0;
}

EngineReaper::~EngineReaper()
{
    stopTimer();
    instance = nullptr;
    kept.clear(); // each process is ended and collected as it goes
}

void EngineReaper::collectEnded()
{
    // The watch of an entry that is taken out goes with it, possibly while it calls this: the watch allows that.
    std::erase_if (kept, [] (const Kept& entry) { return entry.process->collect(); });

    if (kept.empty())
        stopTimer();
}

void EngineReaper::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();

    for (const auto& entry : kept)
        if (now - entry.releasedAt >= endLimitMs)
            entry.process->kill();

    collectEnded();
}
} // namespace tessary
