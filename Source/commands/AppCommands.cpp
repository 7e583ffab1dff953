/*
 * Holds the process's single command manager and offers a direct and a posted way to invoke
 * commands through it.
 */
#include "commands/AppCommands.h"

namespace tessary
{
namespace
{
// Touched only on the message thread, so it needs no lock.
juce::ApplicationCommandManager* commandManager = nullptr;
} // namespace

juce::ApplicationCommandManager* getCommandManager()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (commandManager == nullptr)
        commandManager = new juce::ApplicationCommandManager();
    return commandManager;
}

void deleteCommandManager()
{
    JUCE_ASSERT_MESSAGE_THREAD

    delete commandManager;
    commandManager = nullptr;
}

bool invokeCommand (juce::CommandID id)
{
    return getCommandManager()->invokeDirectly (id, true);
}

void postCommand (juce::CommandID id)
{
    juce::MessageManager::callAsync ([id] {
        // Tests the pointer itself, because getCommandManager() would create a new manager if this
        // call arrived after the deletion.
        if (commandManager != nullptr)
            commandManager->invokeDirectly (id, true);
    });
}
} // namespace tessary
