// Every text the screens show is drawn whole: for each screen and dialog in the states a user meets, in each
// of the five languages, every showing button, link, label and text editor is painted into a recording
// context, and what it drew is compared with its text: all of it, in the font its look-and-feel gives it,
// unsquashed, on no other glyphs (no "…"), inside its own bounds and inside the window. A screenshot of each
// row goes to screenshots/text-fit/ in the test's folder.

#include "DrawnTextCheck.h"
#include "ScreenStates.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace
{
using ScreenTextFit = ScreenStates;

juce::String fileNameOf (const ScreenStates::State& state, const char* languageCode)
{
    return ("text-fit/" + juce::String (state.screen) + "-" + state.name + "-" + languageCode)
        .replaceCharacters (" ,", "__")
        .removeCharacters ("'");
}
} // namespace

TEST_F (ScreenTextFit, EveryTextIsDrawnWholeOnEveryScreenInEveryLanguage)
{
    juce::File::getCurrentWorkingDirectory().getChildFile ("screenshots/text-fit").createDirectory();

    for (const auto& state : allStates())
        for (const auto& language : screenLanguages)
        {
            startState (language.id);
            auto& shown = state.show (*this);
            for (const auto& fault : findTextFaults (shown, { 0, 0, 720, 512 }))
                ADD_FAILURE() << state.screen << ", " << state.name << ", " << language.code << ": " << fault.control
                              << " \"" << fault.text << "\": " << fault.fault;
            saveSnapshot (shown, fileNameOf (state, language.code));
        }
}
