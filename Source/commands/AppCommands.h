#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** The numbers of the application's five commands (performed by the application object). */
struct AppCommandId
{
    enum : juce::CommandID
    {
        ValidateCurrUser = 1,
        ShowQR = 2,
        CheckDllErrorLog = 3,
        SaveLocalUserData = 4,
        ClearTempFiles = 5
    };
};

/** The one command manager of the process, created on first use. Message thread only. */
juce::ApplicationCommandManager* getCommandManager();

/** Deletes the command manager, when there is one; the next getCommandManager makes a new one. Called at
    shutdown, before the main window goes. Message thread only. */
void deleteCommandManager();

/** Asks for a command the one way the application does: getCommandManager()->invokeDirectly (id, true).
    The command runs later, on the message thread, in the order asked. Returns false when no target serves
    `id`. Message thread only. */
bool invokeCommand (juce::CommandID id);

/** Asks for a command from any thread: posts a call to the message thread that asks for it there. Nothing
    happens when the command manager is gone by then. */
void postCommand (juce::CommandID id);
} // namespace tessary
