// The dialog that gives the user a page's address when no browser opened it: the address stands on one line in a
// field of one line's height, however long it is, and the user copies it whole, exactly as it was given, with the
// gestures the field offers.

#include "state/AppKeys.h"
#include "ui/links/LinkFailureDialog.h"

#include "../screens/DrawnTextCheck.h"
#include "GuiTestSupport.h"
#include "PeerEvents.h"

#include <algorithm>
#include <functional>
#include <memory>

using namespace tessary;
using tessary::test::EventWindow;
using tessary::test::GlyphRecorder;

namespace
{
/** An address as the help link makes it: longer than the field is wide, with every kind of sign that cuts a text
    into words. */
const juce::String longAddress ("https://support.kavrel.example/pages/help?product_name=TessaryBVCppLibrary"
                                "&product_version=2.3.0.7&client_name=northgale_desktop_app"
                                "&onboard_session_id=sess-4cbedeec7ccb&user_id=&hrtf_id=hrtf-0001");
const juce::String shortAddress ("https://kavrel.example/help");

/** The width the screens give the dialog. */
constexpr int dialogWidth = 465;

/** One line of the regular face at 11 pixels, with the field's padding of 4 above and below. */
constexpr int oneLineFieldHeight = 4 + 11 + 4;

class LinkFailureDialogTest : public tessary::test::GuiTest
{
protected:
    juce::ValueTree appState { "root" };

    /** A styled dialog showing `address`, laid out as the screens lay it out: at their width, then at the height
        it needs. */
    std::unique_ptr<LinkFailureDialog> showDialog (const juce::String& address)
    {
        appState.setProperty (AppStateKeys::UILanguage, 1, nullptr);
        auto dialog = std::make_unique<LinkFailureDialog>();
        dialog->style (appState);
        dialog->showFor (address);
        dialog->setBounds (20, 20, dialogWidth, 0);
        dialog->setSize (dialogWidth, dialog->getNeededHeight());
        return dialog;
    }
};

/** The glyphs `field` draws, with where their ink lies and their baselines start in the field. */
std::vector<GlyphRecorder::Glyph> drawnGlyphs (juce::TextEditor& field)
{
    GlyphRecorder recorder;
    {
        juce::Graphics g (recorder);
        field.paintEntireComponent (g, false);
    }
    return recorder.glyphs;
}
} // namespace

TEST_F (LinkFailureDialogTest, TheAddressStandsOnOneLineHoweverLongItIs)
{
    const auto shortDialog = showDialog (shortAddress);

    for (const auto& address : { shortAddress, longAddress })
    {
        SCOPED_TRACE (address.toStdString());
        const auto dialog = showDialog (address);
        auto& field = dialog->addressEditor;

        EXPECT_EQ (field.getText(), address) << "the field shows the address as it was given";
        const auto glyphs = drawnGlyphs (field);
        ASSERT_FALSE (glyphs.empty());
        EXPECT_TRUE (std::all_of (glyphs.begin(), glyphs.end(), [&] (const auto& glyph)
                                  { return std::abs (glyph.origin.y - glyphs.front().origin.y) < 0.01f; }))
            << "broken over lines";
        // Its start in sight: the first character's ink inside the field.
        const auto first = std::min_element (glyphs.begin(), glyphs.end(), [] (const auto& a, const auto& b)
                                             { return a.origin.x < b.origin.x; });
        EXPECT_EQ (first->number % tessary::FallbackTypeface::glyphsPerFace, 'h');
        EXPECT_TRUE (field.getLocalBounds().toFloat().contains (first->ink)) << first->ink.toString();
        EXPECT_EQ (field.getHeight(), oneLineFieldHeight);
        EXPECT_EQ (dialog->getNeededHeight(), shortDialog->getNeededHeight());

        // Across the dialog inside its margins, below the message.
        EXPECT_EQ (field.getX(), 8);
        EXPECT_EQ (field.getRight(), dialogWidth - 8);
        EXPECT_GE (field.getY(), dialog->messageTextEditor.getBottom());
        EXPECT_EQ (field.getBottom(), dialog->getHeight() - 8);
    }
}

TEST_F (LinkFailureDialogTest, TheUserCopiesTheWholeAddressExactly)
{
    struct Gesture
    {
        const char* name;
        std::function<void (EventWindow&, juce::Point<int>)> copy;
    };

    const Gesture gestures[] = {
        { "a double click", [] (EventWindow& window, juce::Point<int> at) { window.doubleClick (at); } },
        { "a click, then Ctrl+C", [] (EventWindow& window, juce::Point<int> at)
          {
              window.click (at);
              window.key (juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier, 0));
          } },
    };

    for (const auto& gesture : gestures)
        for (const auto& address : { longAddress, shortAddress })
        {
            SCOPED_TRACE (juce::String (gesture.name) + ", " + address);
            // A window of its own for each: the field's first click is the one that selects.
            EventWindow window;
            const auto dialog = showDialog (address);
            window.addAndMakeVisible (*dialog);

            juce::SystemClipboard::copyTextToClipboard ("before");
            // Over the address's first word, away from the ends of the field.
            const auto& field = dialog->addressEditor;
            const auto overTheAddress = dialog->getPosition() + field.getBounds().getCentre().withX (field.getX() + 40);
            gesture.copy (window, overTheAddress);

            EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), address);
            window.removeChildComponent (dialog.get());
        }
}
