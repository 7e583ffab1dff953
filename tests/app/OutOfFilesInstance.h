#pragma once

#include "app/shell/SingleInstance.h"

#include <juce_core/juce_core.h>

#include <thread>

namespace tessary::test
{
/** Stands in for a running instance at its descriptor limit: it listens where the channel file (which it writes)
    sends launches, and answers the first launch that connects that it cannot take it. Made by a test that holds
    the instance lock, so that launches ask it. */
class OutOfFilesInstance
{
public:
    explicit OutOfFilesInstance (int waitMs)
    {
        if (! listener.createListener (0, "127.0.0.1"))
            return;

        SingleInstance::getChannelFile().replaceWithText (juce::String (listener.getBoundPort()) + " "
                                                          + juce::String::repeatedString ("0", 32));
        answering = std::thread ([this, waitMs]
        {
            if (listener.waitUntilReady (true, waitMs) != 1)
                return;

            const std::unique_ptr<juce::StreamingSocket> launch { listener.waitForNextConnection() };
            const auto answer = juce::String (InstanceChannel::outOfFiles) + "\n";

            if (launch != nullptr)
                launch->write (answer.toRawUTF8(), (int) answer.getNumBytesAsUTF8());
        });
    }

    /** Waits until it has answered, or stopped waiting for a launch. */
    ~OutOfFilesInstance()
    {
        if (answering.joinable())
            answering.join();
    }

    bool isListening() const { return answering.joinable(); }

private:
    juce::StreamingSocket listener;
    std::thread answering;
};
} // namespace tessary::test
