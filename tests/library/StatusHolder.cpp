// A process that holds the shared audio status, as a game with the renderer does: it switches the personal HRTF
// on, logs its audio settings, creates the file named by its argument to say so, and then waits to be killed.
#include "KavrelSpatial.h"
#include "library/status/SharedAudioStatus.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <thread>

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    tessary::library::setTessaryEnable (true);
    logAudioSettings (6, 256, 44100);
    logNonZeroSignalReceived();

    if (! juce::File (juce::String::fromUTF8 (argv[1])).replaceWithText ("ready"))
        return 3;

    for (;;)
        std::this_thread::sleep_for (std::chrono::seconds (1));
}
