// Helper process for the concurrent-writer test: adds <count> sessions named <prefix><n> to the session file of
// the data folder given by the environment, one load-modify-save at a time.
#include "library/session/SessionFile.h"

#include <cstdlib>

int main (int argc, char** argv)
{
    if (argc != 3)
        return 2;

    const juce::String prefix (argv[2]);
    const int count = std::atoi (argv[1]);

    for (int i = 0; i < count; ++i)
        tessary::library::modifySessionFile ([&] (juce::var& root)
        {
            tessary::library::setStoredSessionUrl (root, prefix + juce::String (i), "redacted_0");
        });

    return 0;
}
