/*
 * Checks the route of an application command from a request to the target that performs it.
 * `invokeCommand` and `postCommand` only queue work, so a test makes its requests first and then
 * runs the message loop through `runUntilPerformed`. `RecordingTarget` notes what arrives and ends
 * the loop when enough has been performed. The command manager is shared by the whole process, so
 * the fixture registers its target before each test and deletes the manager after it.
 */
#include "commands/AppCommands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace tessary;

namespace
{
/** Stands in for the application object: serves the five commands and records what it performs and on
    which thread. Stops the message loop once it has performed `expected` commands. */
struct RecordingTarget : juce::ApplicationCommandTarget
{
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }

    void getAllCommands (juce::Array<juce::CommandID>& commands) override
    {
        commands.addArray ({ AppCommandId::ValidateCurrUser, AppCommandId::ShowQR, AppCommandId::CheckDllErrorLog,
                             AppCommandId::SaveLocalUserData, AppCommandId::ClearTempFiles });
    }

    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo ("command " + juce::String (id), {}, "Main", 0);
    }

    bool perform (const InvocationInfo& info) override
    {
        performed.add (info.commandID);
        // Once a command has run on another thread this stays false, so one check at the end
        // covers all commands.
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        // `performed` is never cleared, so `expected` counts from the start of the test and not
        // from the latest run of the loop.
        if (performed.size() >= expected)
            juce::MessageManager::getInstance()->stopDispatchLoop();
        return true;
    }

    juce::Array<juce::CommandID> performed;
    int expected = 0;
    bool onMessageThread = true;
};

class AppCommandsTest : public ::testing::Test
{
protected:
    // Declared before `target`, so the framework is set up first and shut down last.
    juce::ScopedJuceInitialiser_GUI juce;
    RecordingTarget target;

    void SetUp() override
    {
        // Registering makes the command ids known to the manager; setting the first target tells
        // it where to send them.
        getCommandManager()->registerAllCommandsForTarget (&target);
        getCommandManager()->setFirstCommandTarget (&target);
    }

    // Runs while `target` still exists, so the manager never outlives the target it points to.
    void TearDown() override { deleteCommandManager(); }

    /** Runs the message loop until the target has performed `count` commands, or gives up after a while. */
    void runUntilPerformed (int count)
    {
        target.expected = count;
        std::mutex lock;
        std::condition_variable wake;
        bool finished = false;

        // Without this thread, a command that never arrives would leave the loop running for good.
        // After ten seconds it stops the loop, and the test then fails on its own checks.
        std::thread watchdog ([&] {
            std::unique_lock guard (lock);
            if (! wake.wait_for (guard, std::chrono::seconds (10), [&] { return finished; }))
                juce::MessageManager::getInstance()->stopDispatchLoop();
        });

        juce::MessageManager::getInstance()->runDispatchLoop();
        {
            // Set under the lock, so the change cannot slip in between the watchdog's test of the
            // flag and its wait. If the watchdog has not begun to wait yet, it finds the flag set
            // and returns at once.
            const std::scoped_lock guard (lock);
            finished = true;
        }
        wake.notify_one();
        // The thread uses this function's locals by reference, so it must end before they go.
        watchdog.join();
    }
};
} // namespace

TEST (AppCommandIds, AreTheFiveNumbersOfTheApplication)
{
    EXPECT_EQ (AppCommandId::ValidateCurrUser, 1);
    EXPECT_EQ (AppCommandId::ShowQR, 2);
    EXPECT_EQ (AppCommandId::CheckDllErrorLog, 3);
    EXPECT_EQ (AppCommandId::SaveLocalUserData, 4);
    EXPECT_EQ (AppCommandId::ClearTempFiles, 5);
}

TEST_F (AppCommandsTest, OneManagerUntilItIsDeleted)
{
    auto* manager = getCommandManager();
    EXPECT_EQ (getCommandManager(), manager);
    EXPECT_EQ (manager->getNumCommands(), 5);

    // The next call makes a new, empty manager, which `TearDown` then deletes.
    deleteCommandManager();
    EXPECT_EQ (getCommandManager()->getNumCommands(), 0) << "a new manager knows no commands";
}

TEST_F (AppCommandsTest, InvokedCommandsRunLaterOnTheMessageThreadInOrder)
{
    EXPECT_TRUE (invokeCommand (AppCommandId::ClearTempFiles));
    EXPECT_TRUE (invokeCommand (AppCommandId::SaveLocalUserData));
    EXPECT_TRUE (target.performed.isEmpty()) << "asking never performs at once";

    runUntilPerformed (2);
    EXPECT_EQ (target.performed, juce::Array<juce::CommandID> ({ 5, 4 }));
    EXPECT_TRUE (target.onMessageThread);
}

TEST_F (AppCommandsTest, UnknownCommandsFindNoTarget)
{
    EXPECT_FALSE (invokeCommand (99));
    EXPECT_FALSE (invokeCommand (0));
}

TEST_F (AppCommandsTest, WorkersPostTheirRequestsToTheMessageThread)
{
    std::thread worker ([] {
        postCommand (AppCommandId::ShowQR);
        postCommand (AppCommandId::CheckDllErrorLog);
        // An unknown number among the others must be dropped without holding up the one after it:
        // four requests, three performed.
        postCommand (99);
        postCommand (AppCommandId::SaveLocalUserData);
    });
    worker.join();

    runUntilPerformed (3);
    EXPECT_EQ (target.performed, juce::Array<juce::CommandID> ({ 2, 3, 4 }));
    EXPECT_TRUE (target.onMessageThread);
}

TEST_F (AppCommandsTest, PostedRequestsAfterShutdownDoNothing)
{
    postCommand (AppCommandId::SaveLocalUserData);
    deleteCommandManager();

    // A request posted after this one proves the first has been dispatched.
    juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    juce::MessageManager::getInstance()->runDispatchLoop();
    EXPECT_TRUE (target.performed.isEmpty());
}
