#include "screens/browser/EngineProcess.h"

#include "screens/browser/EngineReaper.h"

#include "platform/system/TextHelpers.h"

namespace tessary
{
namespace
{
constexpr const char* programName = "tessary-browser-engine";
constexpr const char* programVariable = "TESSARY_BROWSER_ENGINE";
constexpr const char* sandboxTriedFlag = "--sandbox-tried";

/** The packets read per turn of the loop: an engine that floods the channel leaves the application's own events
    their turn, and the rest is read on the next. */
constexpr int packetsPerTurn = 32;
} // namespace

std::filesystem::path EngineProcess::getProgram()
{
    const auto named = juce::SystemStats::getEnvironmentVariable (programVariable, {});

    if (named.isNotEmpty())
        return named.toStdString();

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    return self.getSiblingFile (programName).getFullPathName().toStdString();
}

std::unique_ptr<EngineProcess> EngineProcess::start (const juce::String& profileFolder, const juce::String& userAgent,
                                                     unsigned int memoryLimitMB, MessageHandler onMessage,
                                                     std::function<void()> onEnded)
{
    auto channels = platform::PacketChannel::makePair();

    if (! channels.has_value())
        return nullptr;

    std::vector<std::string> arguments;

    if (profileFolder.isNotEmpty())
        arguments.insert (arguments.end(), { "--profile", profileFolder.toStdString() });

    if (userAgent.isNotEmpty())
        arguments.insert (arguments.end(), { "--user-agent", userAgent.toStdString() });

    arguments.insert (arguments.end(), { "--memory-limit-mb", std::to_string (memoryLimitMB) });

    if (sandboxTriedOut)
        arguments.emplace_back (sandboxTriedFlag);

    auto& [ours, engines] = *channels;
    auto process = platform::OwnedProcess::start (getProgram(), arguments,
                                                  { engines.getDescriptor(), EngineChannel::engineEndNumber },
                                                  platform::OwnedProcess::Group::own);

    if (! process.has_value())
        return nullptr;

    // This process's copy of the engine's end goes, so that the channel ends when the engine does.
    engines.close();

    std::unique_ptr<EngineProcess> engine (new EngineProcess (std::move (ours), std::move (*process),
                                                             std::move (onMessage), std::move (onEnded)));

    // A channel that the loop refuses to watch would never be heard.
    if (engine->watch == nullptr)
        return nullptr;

    return engine;
}

EngineProcess::EngineProcess (platform::PacketChannel channelToUse, platform::OwnedProcess processToUse,
                              MessageHandler messageHandler, std::function<void()> endHandler)
    : channel (EngineChannel (std::move (channelToUse))),
      process (std::make_unique<platform::OwnedProcess> (std::move (processToUse))),
      onMessage (std::move (messageHandler)),
      onEnded (std::move (endHandler)),
      watch (platform::DescriptorWatch::start (channel.getDescriptor(), [this] { readChannel(); }))
{
}

EngineProcess::~EngineProcess()
{
    // The watch for sending holds the channel open: it goes first, so that the engine reads the channel's end.
    watch = nullptr;
    sendingWatch = nullptr;
    channel.close();

    // One that is still starting would read the end only once its loop runs, seconds later on a loaded machine;
    // till then nothing but the reaper's turns would end it. Ending it takes the system milliseconds.
    if (heard)
        EngineReaper::keepUntilEnded (std::move (process));
    else
        process = nullptr;
}

bool EngineProcess::send (const EngineMessage& message)
{
    if (! channel.send (message))
        return false;

    if (channel.isSending() && sendingWatch == nullptr)
        sendingWatch = platform::DescriptorWatch::start (channel.getDescriptor(), [this] { sendWaiting(); },
                                                         platform::DescriptorWatch::For::writing);

    return true;
}

void EngineProcess::sendWaiting()
{
    if (channel.sendWaiting())
        sendingWatch = nullptr;
}

void EngineProcess::setHandlers (MessageHandler messageHandler, std::function<void()> endHandler)
{
    onMessage = std::move (messageHandler);
    onEnded = std::move (endHandler);
}

void EngineProcess::kill() const
{
    process->kill();
}

void EngineProcess::readChannel()
{
    // A handler may destroy this engine.
    const std::weak_ptr<bool> stillAlive = alive;
    std::string text;

    for (int packet = 0; packet < packetsPerTurn && ! stillAlive.expired(); ++packet)
    {
        switch (channel.receive (text))
        {
            case EngineChannel::Received::message:
                heard = true;

                // The engine reports addresses that pages gave it: only whole UTF-8 reaches the framework.
                if (EngineMessage::fromText (text).word == EngineMessage::sandboxed)
                    sandboxTriedOut = true;
                else if (platform::isValidUtf8 (text))
                    onMessage (EngineMessage::fromText (text));
                break;

            case EngineChannel::Received::part:
                heard = true;
                break;

            case EngineChannel::Received::nothingYet:
                return;

            case EngineChannel::Received::ended:
                watch = nullptr;
                sendingWatch = nullptr;
                std::exchange (onEnded, nullptr)();
                return;
        }
    }
}
} // namespace tessary
