#include "app/shell/SingleInstance.h"

#include "core/AppInfo.h"
#include "platform/SecureRandom.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace tessary
{
namespace
{
constexpr const char* loopbackAddress = "127.0.0.1";
constexpr int pollIntervalMs = 100;
constexpr int requestReadTimeoutMs = 1000;
constexpr int maxRequestBytes = 128;

/** How long a launch waits on the lock between two requests to a holder that has not answered. */
constexpr std::chrono::milliseconds lockRetryInterval { 250 };

juce::String makeToken()
{
    std::array<std::uint8_t, 16> bytes {};

    if (! platform::fillRandomBytes (bytes.data(), bytes.size()))
        return {};

    return juce::String::toHexString (bytes.data(), (int) bytes.size(), 0);
}

juce::String readLine (juce::StreamingSocket& socket, int timeoutMs)
{
    juce::MemoryOutputStream received;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (received.getDataSize() < (size_t) maxRequestBytes && juce::Time::getMillisecondCounter() < deadline)
    {
        if (socket.waitUntilReady (true, pollIntervalMs) != 1)
            continue;

        char byte = 0;

        if (socket.read (&byte, 1, false) != 1 || byte == '\n')
            break;

        received.writeByte (byte);
    }

    return received.toString();
}

std::chrono::milliseconds timeLeftUntil (std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
    return std::max (left, std::chrono::milliseconds (0));
}

std::filesystem::path toPath (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}
} // namespace

SingleInstance::SingleInstance (std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto lockFile = getLockFile();
    lockFile.getParentDirectory().createDirectory();

    // The first try does not wait: a launch that the running instance answers ends at once.
    for (std::chrono::milliseconds wait { 0 };; wait = lockRetryInterval)
    {
        auto attempt = platform::FileLock::attempt (toPath (lockFile), std::min (wait, timeLeftUntil (deadline)));

        if (attempt.lock != nullptr)
        {
            lock = std::move (attempt.lock);
            outcome = Outcome::firstInstance;
            return;
        }

        if (askRunningInstanceToShow())
        {
            outcome = Outcome::shownRunningInstance;
            return;
        }

        if (! attempt.heldByAnother)
        {
            outcome = Outcome::lockUnusable;
            return;
        }

        if (std::chrono::steady_clock::now() >= deadline)
        {
            outcome = Outcome::noAnswer;
            return;
        }
    }
}

juce::File SingleInstance::getLockFile()
{
    return getProgramDataFile ("instance.lock");
}

juce::File SingleInstance::getChannelFile()
{
    return getProgramDataFile ("instance.channel");
}

bool SingleInstance::askRunningInstanceToShow (const juce::File& channelFile, int timeoutMs)
{
    const auto words = juce::StringArray::fromTokens (channelFile.loadFileAsString().trim(), " ", {});

    if (words.size() != 2 || words[0].getIntValue() <= 0)
        return false;

    juce::StreamingSocket socket;

    if (! socket.connect (loopbackAddress, words[0].getIntValue(), timeoutMs))
        return false;

    const auto request = words[1] + " " + InstanceChannel::showRequest + "\n";

    if (socket.write (request.toRawUTF8(), (int) request.getNumBytesAsUTF8()) != (int) request.getNumBytesAsUTF8())
        return false;

    return readLine (socket, timeoutMs) == InstanceChannel::acknowledgement;
}

InstanceChannel::InstanceChannel (juce::File file, Handler handler)
    : channelFile (std::move (file)), token (makeToken()), onShowRequest (std::move (handler))
{
    if (token.isEmpty() || ! wait.isValid() || ! listener.createListener (0, loopbackAddress))
        return;

    channelText = juce::String (listener.getBoundPort()) + " " + token;

    if (! channelFile.getParentDirectory().createDirectory() || ! channelFile.replaceWithText (channelText))
    {
        listener.close();
        return;
    }

    listening = true;
    thread = std::thread ([this] { run(); });
}

InstanceChannel::~InstanceChannel()
{
    wait.stop();

    if (thread.joinable())
        thread.join();

    listener.close();

    if (listening && channelFile.loadFileAsString() == channelText)
        channelFile.deleteFile();
}

void InstanceChannel::run()
{
    juce::Thread::setCurrentThreadName (threadName);

    // The thread sleeps until a launch connects or the channel goes: it runs for the application's whole
    // life, hidden in the tray too, where a poll on a timeout would cost wake-ups while nothing happens.
    while (wait.waitUntilReadable (listener.getRawSocketHandle()))
        if (std::unique_ptr<juce::StreamingSocket> client { listener.waitForNextConnection() })
            serve (*client);
}

void InstanceChannel::serve (juce::StreamingSocket& client)
{
    const auto words = juce::StringArray::fromTokens (readLine (client, requestReadTimeoutMs), " ", {});

    if (words.size() != 2 || words[0] != token || words[1] != showRequest)
        return;

    const juce::String reply = juce::String (acknowledgement) + "\n";
    client.write (reply.toRawUTF8(), (int) reply.getNumBytesAsUTF8());

    if (onShowRequest)
        onShowRequest();
}
} // namespace tessary
