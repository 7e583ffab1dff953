#pragma once

#include "platform/StoppableWait.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <thread>

namespace tessary
{
/** Keeps the application to one running instance per data folder and lets a second launch make the running
    one show its window.

    The framework's own mechanism cannot do this here: its lock file is one per machine and it has no way to
    reach the running instance on this platform. So the entry point takes the framework's inter-process lock
    under a name of its own ("juceAppLock_" + the application name + a tag of the data folder), and the first
    instance listens on a loopback channel whose port and a random token it writes into the data folder.

    @code
    SingleInstance instance;
    if (! instance.isFirstInstance())
        return SingleInstance::askRunningInstanceToShow() ? 0 : 0;   // the second launch ends at once
    @endcode */
class SingleInstance
{
public:
    /** Tries to take the lock of this data folder without waiting. */
    SingleInstance();

    /** True when this process holds the lock (the only instance). */
    bool isFirstInstance() const noexcept { return lock != nullptr; }

    /** The lock name of the current data folder. */
    static juce::String getLockName();

    /** "instance.channel" in the data folder: "<port> <token>" of the running instance. */
    static juce::File getChannelFile();

    /** Asks the instance that listens on `channelFile` to show itself; true when it acknowledged. Waits at
        most about `timeoutMs`. */
    static bool askRunningInstanceToShow (const juce::File& channelFile = getChannelFile(), int timeoutMs = 3000);

private:
    std::unique_ptr<juce::InterProcessLock> lock;
};

/** The running instance's end of the channel: accepts local connections on a thread of its own and calls
    `onShowRequest` (on that thread) for each that presents the token. The channel file is removed again
    when the object goes, unless another instance has replaced it meanwhile. */
class InstanceChannel
{
public:
    using Handler = std::function<void()>;

    InstanceChannel (juce::File channelFile, Handler onShowRequest);
    ~InstanceChannel();

    InstanceChannel (const InstanceChannel&) = delete;
    InstanceChannel& operator= (const InstanceChannel&) = delete;

    /** False when no loopback port or channel file could be had; second launches then just end. */
    bool isListening() const noexcept { return listening; }

    /** The listening thread's name, as debuggers and process lists show it. */
    static constexpr const char* threadName = "InstanceChannel";

    static constexpr const char* showRequest = "show";
    static constexpr const char* acknowledgement = "ok";

private:
    juce::File channelFile;
    juce::String channelText, token;
    Handler onShowRequest;
    juce::StreamingSocket listener;
    platform::StoppableWait wait;
    bool listening = false;
    std::thread thread;

    void run();
    void serve (juce::StreamingSocket& client);
};
} // namespace tessary
