// Every text the screens show is drawn whole and where it belongs: for each screen and dialog in the states a
// user meets, in each of the five languages, every showing button, link, label and text editor is painted into
// a recording context, and what it drew is compared with its text: all of it, in the font its look-and-feel
// gives it, unsquashed, on no other glyphs (no "…"), inside its own bounds and inside the window; clear of the
// edges of what the screen paints under it (cards, frames, dividers, dialog boxes); and broken into lines
// where a line may break (no line starts with a mark that belongs to the word before, no instruction's number
// stands alone). A screenshot of each row goes to screenshots/text-fit/ in the test's folder. The in-app
// message panel covers none of the account screen's controls.

#include "DrawnTextCheck.h"
#include "ScreenStates.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace
{
using ScreenTextFit = ScreenStates;

/** The account screen's buttons and selectors that its in-app message panel lies over, while nothing hazes
    the screen. (Its labels are as wide as the column; their texts are checked above.) */
juce::StringArray controlsUnderThePanel (ViewBase& screen)
{
    juce::StringArray covered;
    auto* account = dynamic_cast<ZORVASettingsAccountView*> (&screen);
    if (account == nullptr || ! account->inAppMessageComponent.isVisible() || account->hazeOverlay.isVisible())
        return covered;

    for (auto* child : account->getChildren())
    {
        const bool isControl = dynamic_cast<juce::Button*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr;
        if (isControl && child->isVisible() && child->getBounds().intersects (account->inAppMessageComponent.getBounds()))
            covered.add (child->getName());
    }
    return covered;
}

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
            EXPECT_EQ (controlsUnderThePanel (shown).joinIntoString (", "), juce::String())
                << state.screen << ", " << state.name << ", " << language.code << ": under the in-app panel";
            saveSnapshot (shown, fileNameOf (state, language.code));
        }
}
