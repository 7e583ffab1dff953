// The confirmation screen: which texts it shows as the profile list changes, its layout and its painting.
#include "screens/success/ZORVASuccessView.h"

#include "ui/skin/SkinImages.h"

#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tessary;
using namespace tessary::test;

namespace
{
// Builds the list as the application state holds it, with names counted from 1. A count of 0 gives
// an empty array, which is not the same as a missing list; the cases below test both.
juce::var profiles (int count)
{
    juce::Array<juce::var> list;
    for (int i = 0; i < count; ++i)
    {
        // The object is reference-counted and the var made from it takes ownership, so there is no
        // delete.
        auto* profile = new juce::DynamicObject();
        profile->setProperty ("name", "Profile" + juce::String (i + 1));
        profile->setProperty ("img_id", "img" + juce::String (i + 1));
        list.add (juce::var (profile));
    }
    return list;
}

// Gives each test its own state tree but no view: the tests write the profile list first and then
// call makeView, so the view is built on the list under test.
class SuccessScreen : public GuiTest
{
protected:
    juce::ValueTree appState = createAppState();
    std::unique_ptr<ZORVASuccessView> view;

    void SetUp() override
    {
        GuiTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked about
        // here before any set-up goes on.
        if (IsSkipped())
            return;
        installTranslation (LanguageId::english);
        writeState (appState, AppStateKeys::UILanguage, LanguageId::english);
        loadSkinImages();
    }

    void TearDown() override
    {
        // The view goes before the skin images, so no component is left that could draw with
        // released ones. This also runs after a skipped SetUp, when the view is still null.
        view = nullptr;
        releaseSkinImages();
    }

    // May be called repeatedly in one test: the new view is built before the old one is destroyed,
    // so for a moment both exist on the same state.
    void makeView()
    {
        view = std::make_unique<ZORVASuccessView> (appState);
        view->setBounds (0, 0, 720, 512);
    }

    // Headline and first instruction must both match. A screen that mixes the two sets of texts
    // fails this and showsUpdatedTexts alike, which is why the tests can check both.
    bool showsActivatedTexts() const
    {
        return view->headlineEditor.getText() == toUpperCaseWithAccents (getLocalisedText ("success_headline_txt"))
            && view->infoEditor.getText() == "1. " + getLocalisedText ("success_txt");
    }

    bool showsUpdatedTexts() const
    {
        return view->headlineEditor.getText() == toUpperCaseWithAccents (getLocalisedText ("update_image_succ_headline_txt"))
            && view->infoEditor.getText() == "1. " + getLocalisedText ("update_image_succ_txt");
    }
};
} // namespace

TEST_F (SuccessScreen, OneProfileIsActivatedTwoAreUpdated)
{
    struct Case
    {
        const char* name;
        juce::var list;
        bool activated;
    };
    // The boundary lies between one and two profiles. A missing list, a value that is no array and
    // an empty array all count as fewer than two, and so read as activated.
    const Case cases[] = {
        { "no list", juce::var(), true },
        { "not a list", juce::var ("Profile1"), true },
        { "empty list", profiles (0), true },
        { "one profile", profiles (1), true },
        { "two profiles", profiles (2), false },
        { "five profiles", profiles (5), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A void list means that the property is absent, not that it is present with an empty
        // value.
        if (c.list.isVoid())
            appState.removeProperty (AppStateKeys::ProfileArray, nullptr);
        else
            writeState (appState, AppStateKeys::ProfileArray, c.list);
        makeView();

        EXPECT_EQ (showsActivatedTexts(), c.activated);
        EXPECT_EQ (showsUpdatedTexts(), ! c.activated);
        EXPECT_EQ (view->additionalInfoEditor2.getText(), "2. " + getLocalisedText ("success_listener_guidance"));
        EXPECT_EQ (view->additionalInfoEditor.getText(), getLocalisedText ("success_additional_info"));
        // Written out in English, because the comparisons above look the texts up by key and would
        // also pass if the translation itself were wrong.
        EXPECT_EQ (view->headlineEditor.getText(), "SUCCESS! YOUR TESSARY PROFILE HAS BEEN "
                                                       + juce::String (c.activated ? "ACTIVATED." : "UPDATED."));
    }
}

TEST_F (SuccessScreen, AfterBeingHiddenOnceItSaysUpdatedUntilTheListShrinksToOneAgain)
{
    writeState (appState, AppStateKeys::ProfileArray, profiles (1));
    makeView();
    // Shown first, because a JUCE component reports a change of visibility only when it really
    // changes; hiding a view that was never shown would do nothing.
    view->setVisible (true);
    EXPECT_TRUE (showsActivatedTexts());

    // The list still holds one profile here, so it is the hiding alone that switches the texts.
    view->setVisible (false);
    EXPECT_TRUE (showsUpdatedTexts());
    view->setVisible (true);
    EXPECT_TRUE (showsUpdatedTexts());

    // A language change re-texts too: still updated.
    view->refreshTexts();
    EXPECT_TRUE (showsUpdatedTexts());

    // Growing to two agrees with the texts already shown; the step back to one then undoes the
    // effect of the hiding. No messages are dispatched in between, so writes from this thread must
    // reach the texts synchronously.
    writeState (appState, AppStateKeys::ProfileArray, profiles (2));
    EXPECT_TRUE (showsUpdatedTexts());
    writeState (appState, AppStateKeys::ProfileArray, profiles (1));
    EXPECT_TRUE (showsActivatedTexts()) << "the screen may be hidden: the texts change at once";
}

TEST_F (SuccessScreen, AListWrittenByAWorkerReachesTheScreenThroughTheMessageThread)
{
    writeState (appState, AppStateKeys::ProfileArray, profiles (3));
    makeView();
    ASSERT_TRUE (showsUpdatedTexts());

    // The copied tree refers to the same shared data, so the worker writes into the state that the
    // view listens to.
    std::thread worker ([tree = appState] { writeState (tree, AppStateKeys::ProfileArray, profiles (1)); });
    // After the join the write is complete, and the message loop has not run since. Texts that are
    // still the old ones therefore show that the update is waiting for the message thread, which
    // dispatchUntil then lets run.
    worker.join();
    EXPECT_TRUE (showsUpdatedTexts()) << "nothing touched the screen from the worker";
    EXPECT_TRUE (dispatchUntil ([&] { return showsActivatedTexts(); }));
}

TEST_F (SuccessScreen, LayoutAt720By512)
{
    writeState (appState, AppStateKeys::ProfileArray, profiles (1));
    makeView();

    EXPECT_EQ (view->logoButton.getBounds(), juce::Rectangle<int> (17, 17, 120, 40));
    EXPECT_EQ (view->myAccountButton.getBounds(), juce::Rectangle<int> (613, 34, 87, 11));
    EXPECT_EQ (view->accountAnimation.getBounds(), juce::Rectangle<int> (600, 34, 10, 10));
    EXPECT_EQ (view->closeWindowButton.getBounds(), juce::Rectangle<int> (695, 0, 25, 25));

    // Laid out twice, as a window does: the result must not creep.
    view->resized();

    auto& headline = view->headlineEditor;
    auto& info = view->infoEditor;
    auto& second = view->additionalInfoEditor2;
    auto& note = view->additionalInfoEditor;

    // The height of an editor's text at its width, measured apart from the editor's own height.
    const auto textHeight = [] (juce::TextEditor& editor)
    {
        // The width is kept because it decides where lines wrap. The old bounds are put back so
        // that the checks below still see what the layout set.
        const auto bounds = editor.getBounds();
        editor.setSize (bounds.getWidth(), 0);
        const int height = editor.getTextHeight();
        editor.setBounds (bounds);
        return height;
    };

    EXPECT_EQ (headline.getBounds().getTopLeft(), juce::Point<int> (17, 166));
    EXPECT_EQ (headline.getWidth(), 348);
    EXPECT_EQ (headline.getHeight(), textHeight (headline) + 3);

    // Each block is expected to start at the bottom of the one above, so the positions follow the
    // measured text heights and do not depend on exact font metrics.
    EXPECT_EQ (info.getBounds().getTopLeft(), juce::Point<int> (17, headline.getBottom()));
    EXPECT_EQ (info.getWidth(), 366);
    EXPECT_EQ (info.getHeight(), textHeight (info) + 5);

    EXPECT_EQ (second.getBounds().getTopLeft(), juce::Point<int> (17, info.getBottom()));
    EXPECT_EQ (second.getWidth(), 366);
    EXPECT_EQ (second.getHeight(), textHeight (second) + 10);

    // Indented by 30 pixels to leave room for the icon, which spans x 22 to 42. The right edge
    // stays that of the headline: 47 + 318 = 17 + 348 = 365.
    EXPECT_EQ (note.getBounds().getTopLeft(), juce::Point<int> (47, second.getBottom() + 10));
    EXPECT_EQ (note.getWidth(), 318);
    EXPECT_EQ (note.getHeight(), textHeight (note) + 10);
}

TEST_F (SuccessScreen, PaintsTheDividerUnderTheSecondInstructionAndTheIconBesideTheNote)
{
    writeState (appState, AppStateKeys::ProfileArray, profiles (1));
    makeView();
    view->setVisible (true);

    const auto image = saveSnapshot (*view, "confirmation-activated-en");
    EXPECT_GT (countColours (image), 8) << "not blank";

    // The divider: one opaque white row from x 22, 348 wide, at the bottom of the second instruction.
    const int dividerY = view->additionalInfoEditor2.getBottom();
    // The row covers x 22 to 369, so these samples lie near its two ends and in between.
    for (int x : { 23, 150, 368 })
        EXPECT_EQ (image.getPixelAt (x, dividerY).getARGB(), 0xffffffffu) << x;
    // Three rows lower the colour must differ, or a white area would pass for a line.
    EXPECT_NE (image.getPixelAt (150, dividerY + 3).getARGB(), 0xffffffffu);

    // The icon: a white disc in the 20 × 20 square at x 22, a third of its size below the note's top.
    const int iconTop = view->additionalInfoEditor.getY() + 7;
    int whitePixels = 0;
    for (int y = iconTop; y < iconTop + 20; ++y)
        for (int x = 22; x < 42; ++x)
            whitePixels += image.getPixelAt (x, y).getBrightness() > 0.9f;
    // A disc 20 pixels across covers about 314 of the 400 pixels; the low limit leaves room for
    // softened edges and for darker parts inside it.
    EXPECT_GT (whitePixels, 100);

    installTranslation (LanguageId::japanese);
    writeState (appState, AppStateKeys::UILanguage, LanguageId::japanese);
    view->refreshTexts();
    // This picture is only saved for looking at; no check reads it.
    saveSnapshot (*view, "confirmation-updated-ja");
    installTranslation (LanguageId::english);
}
