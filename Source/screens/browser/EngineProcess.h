#pragma once

#include "screens/browser/EngineChannel.h"

#include "platform/loop/DescriptorWatch.h"
#include "platform/system/OwnedProcess.h"

#include <juce_core/juce_core.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace tessary
{
/** A running page engine as the application sees it: the engine's process, started by the application and
    owned by it, and the channel between them (EngineChannel), which the framework's event loop watches for
    the application without any thread of its own. The engine leads a process group of its own, which holds
    whatever WebKit starts for the page: the page's renderer in its sandbox, among others.

    Destroying it closes the channel, which tells the engine to end, and leaves the process to the
    EngineReaper, which collects it once it has ended and ends it if it lingers; either way its whole group
    ends with it, a renderer busy in a script included. An engine that has said nothing yet is still starting and
    reads no channel: it is ended and collected at once instead.

    Once an engine of this run says that it tried the renderer's sandbox out and found it makeable, the engines
    started after it leave the try-out out (the engine's --sandbox-tried); until then each one tries it.

    @code
    auto engine = EngineProcess::start (profile, userAgent, memoryLimitMB,
                                        [this] (const EngineMessage& message) { take (message); },
                                        [this] { engineEnded(); });
    engine->send ({ EngineMessage::navigate, address });
    @endcode

    Message thread. */
class EngineProcess
{
public:
    using MessageHandler = std::function<void (const EngineMessage&)>;

    /** The engine program: the one named by the environment variable TESSARY_BROWSER_ENGINE, else
        tessary-browser-engine beside this program. */
    static std::filesystem::path getProgram();

    /** Starts the engine with its profile in `profileFolder` (none: the engine's own place), `userAgent` and
        the memory limit of the page's renderer; `onMessage` gets each message it sends, `onEnded` is called once
        when its channel ends (it ended, or crashed). Either may destroy the engine. Nothing when no process
        could be started, or the loop refuses to watch its channel. */
    static std::unique_ptr<EngineProcess> start (const juce::String& profileFolder, const juce::String& userAgent,
                                                 unsigned int memoryLimitMB, MessageHandler onMessage,
                                                 std::function<void()> onEnded);

    ~EngineProcess();

    EngineProcess (const EngineProcess&) = delete;
    EngineProcess& operator= (const EngineProcess&) = delete;

    /** Sends `message` without waiting: what the engine has not taken yet goes on from the loop as it reads,
        in order. False when it could never go (empty, or too long for the channel). */
    bool send (const EngineMessage& message);

    /** From now on gives what the engine sends to `onMessage`, and its end to `onEnded` (as start does). */
    void setHandlers (MessageHandler onMessage, std::function<void()> onEnded);

    /** Ends the engine at once (it has stopped answering). */
    void kill() const;

    int getProcessId() const noexcept { return process->getProcessId(); }

    /** For tests: the engines started from now on try the sandbox out, as at the start of a run. */
    static void forgetSandboxTryOut() noexcept { sandboxTriedOut = false; }

private:
    EngineProcess (platform::PacketChannel channel, platform::OwnedProcess process, MessageHandler onMessage,
                   std::function<void()> onEnded);

    EngineChannel channel;
    std::unique_ptr<platform::OwnedProcess> process;
    MessageHandler onMessage;
    std::function<void()> onEnded;
    std::unique_ptr<platform::DescriptorWatch> watch;
    std::unique_ptr<platform::DescriptorWatch> sendingWatch; // while something waits to be sent
    bool heard = false; // the engine has sent something: it runs its loop, and reads its channel
    const std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    static inline bool sandboxTriedOut = false; // an engine of this run found the sandbox makeable

    void readChannel();
    void sendWaiting();
};
} // namespace tessary
