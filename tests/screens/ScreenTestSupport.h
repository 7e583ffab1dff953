#pragma once

#include "GuiTestSupport.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include "flows/FlowHooks.h"
#include "localisation/Localisation.h"
#include "state/AppState.h"
#include "state/StateLock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tessary::test
{
/** Stands in for the desktop's browser opener: an "xdg-open" first on PATH that writes each address it is
    given as one line of a file, so links are recorded, never opened. */
class BrowserRecorder
{
public:
    BrowserRecorder()
    {
        const auto script = folder.path() / "xdg-open";
        std::ofstream (script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log.string() << "'\n";
        std::filesystem::permissions (script, std::filesystem::perms::owner_all);
    }

    /** The addresses opened so far, oldest first. */
    std::vector<std::string> addresses() const
    {
        std::vector<std::string> lines;
        std::ifstream in (log);
        for (std::string line; std::getline (in, line);)
            lines.push_back (line);
        return lines;
    }

private:
    TemporaryDirectory folder;
    std::filesystem::path log = folder.path() / "opened.txt";
    ScopedEnvironment path { "PATH", folder.path().string() + ":" + std::getenv ("PATH") };
};

/** Runs the calls posted on this thread so far (and what they post on the way, while they run). */
inline void runPostedCalls()
{
    auto ran = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([ran] { *ran = true; });
    dispatchUntil ([ran] { return *ran; }, 30000);
}


/** Runs the clicks posted so far, then the message loop until `screen` watches no link's opener any more, then
    what its workers posted: whether the links clicked so far could be opened is shown by then. */
template <typename Screen>
void waitForLinkOpening (Screen& screen)
{
    runPostedCalls();
    dispatchUntil ([&screen] { return ! screen.linkOpener.isOpening(); }, 30000);
    runPostedCalls();
}

/** Runs the message loop for at least `ms` (the screens' short timers), then until the flows' workers and the
    calls they post have all ended: a posted call may start a worker, and a worker posts its result as it ends,
    so neither alone says that a screen has settled. */
inline void settleScreen (int ms)
{
    dispatchUntil ([] { return false; }, ms);
    for (;;)
    {
        waitForFlowWorkers (30000);
        const auto started = countStartedFlowWorkers();
        runPostedCalls();
        if (countStartedFlowWorkers() == started)
            return;
    }
}

/** `value` written to `key` of `tree` as the application writes it: under the state lock. */
inline void writeState (juce::ValueTree tree, const juce::Identifier& key, const juce::var& value)
{
    const ScopedStateLock lock;
    tree.setProperty (key, value, nullptr);
}

/** Saves a snapshot of `component` as a PNG under the build folder's screenshots/ (for review) and returns it. */
inline juce::Image saveSnapshot (juce::Component& component, const juce::String& name)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("screenshots");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return image;
}

/** The number of distinct colours in `image`, counted up to `limit`: a blank picture has one. */
inline int countColours (const juce::Image& image, int limit = 16)
{
    std::vector<juce::uint32> seen;
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
        {
            const auto argb = image.getPixelAt (x, y).getARGB();
            if (std::find (seen.begin(), seen.end(), argb) == seen.end())
            {
                seen.push_back (argb);
                if ((int) seen.size() >= limit)
                    return limit;
            }
        }
    return (int) seen.size();
}
} // namespace tessary::test
