/*
 * Checks what the skin creates, refreshes and owns: its screens, its tray icon and its pictures.
 * Each test builds a skin on the fixture's state, since the pictures behind getSkinImages are
 * there only while a skin lives. Screens travel in a ViewMap that the test owns and hands to the
 * skin to fill or to refresh, whereas pictures are released by view id alone.
 */
#include "app/views/ZORVASkin.h"
#include "localisation/Localisation.h"
#include "state/AppState.h"
#include "ui/skin/SkinImages.h"

#include "GuiTestSupport.h"

using namespace tessary;

namespace
{
class Skin : public tessary::test::GuiTest
{
protected:
    juce::ValueTree appState = createAppState();

    void SetUp() override
    {
        GuiTest::SetUp();
        // Installed before a test body builds its skin, so the screens are created under English
        // whatever language an earlier test left behind.
        installTranslation (LanguageId::english);
    }

    // Asks get() and not isDecoded(), because a picture that was merely let go of still comes back
    // from get(). Null here means that there is no picture at all.
    static bool allImagesEmpty()
    {
        for (auto entry : SkinImages::entries)
            if ((getSkinImages().*entry).get() != nullptr)
                return false;
        return true;
    }
};

/** A screen that notes when it is re-texted. */
class RecordingView : public ViewBase
{
public:
    // The log is held by reference and shared by several views, so it must outlive them; the order
    // of its entries is the order of the calls.
    RecordingView (std::vector<int>& log, int id) : ViewBase (createAppState()), calls (log), viewId (id) {}
    void refreshTexts() override { calls.push_back (viewId); }
    juce::Rectangle<int> getPreferredSize() const override { return { 0, 0, 720, 512 }; }

private:
    std::vector<int>& calls;
    int viewId;
};
} // namespace

TEST_F (Skin, CreatesOneFullSizeScreenPerViewId)
{
    ZORVASkin skin (appState);
    ViewMap views;
    skin.createViews (views, appState);

    std::vector<int> ids;
    for (const auto& [id, view] : views)
    {
        ids.push_back (id);
        ASSERT_NE (view, nullptr) << id;
        EXPECT_EQ (view->getPreferredSize(), juce::Rectangle<int> (0, 0, 720, 512)) << id;
        EXPECT_EQ (view->getParentComponent(), nullptr) << "the caller adds them";
    }
    EXPECT_EQ (ids, (std::vector<int> { 1, 2, 8, 9 }));

    // A SafePointer becomes null when its component is deleted, so it can watch the old screen
    // without owning it. A raw pointer would be left dangling.
    juce::Component::SafePointer<ViewBase> oldAccount (views[ViewId::account].get());
    skin.createViews (views, appState);
    EXPECT_EQ (oldAccount, nullptr) << "the second call destroys the old screens";
    // The same four ids are filled again, so the map is replaced in place and does not grow.
    EXPECT_EQ (views.size(), 4u);
    for (const auto& [id, view] : views)
        EXPECT_NE (view, nullptr) << id;
}

TEST_F (Skin, RefreshesEveryScreenInViewIdOrderAndSkipsEmptyEntries)
{
    ZORVASkin skin (appState);
    std::vector<int> calls;
    ViewMap views;
    // The ids go in out of order, so the ascending result below cannot come from the order of
    // insertion.
    for (const int id : { 9, 2, 8, 1 })
        views[id] = std::make_unique<RecordingView> (calls, id);
    // The empty entry lies between 2 and 8: a refresh that stopped at it, instead of skipping it,
    // would miss screens 8 and 9.
    views[5] = nullptr;

    skin.refreshViews (views);
    EXPECT_EQ (calls, (std::vector<int> { 1, 2, 8, 9 }));

    // A map with nothing but an empty entry must add no call, so the count stays at the four from
    // before.
    ViewMap empty;
    empty[1] = nullptr;
    skin.refreshViews (empty);
    EXPECT_EQ (calls.size(), 4u);
}

TEST_F (Skin, OwnsTheTrayIconAndTheImagesForItsLifetime)
{
    // Declared outside the inner block so that it can still be asked after the skin is gone.
    juce::Component::SafePointer<TrayComponent> tray;
    {
        ZORVASkin skin (appState);
        tray = skin.getTrayComponent();
        ASSERT_NE (tray, nullptr);
        EXPECT_FALSE (allImagesEmpty());
        EXPECT_NE (getSkinImages().primaryButton.get(), nullptr);

        auto* alertStyle = skin.getAlertWindowLookAndFeel (appState);
        EXPECT_NE (alertStyle, nullptr);
        // A different state is passed on purpose: it must not lead to a second style object.
        EXPECT_EQ (skin.getAlertWindowLookAndFeel (createAppState()), alertStyle) << "the same object every time";
    }
    EXPECT_EQ (tray, nullptr) << "the icon went with the skin";
    EXPECT_TRUE (allImagesEmpty());
}

TEST_F (Skin, TheStandInScreensAreDrawnWithTheSkinsPictures)
{
    ZORVASkin skin (appState);
    ViewMap views;
    skin.createViews (views, appState);

    const auto drawn = [&] (int viewId)
    {
        // The screens have no parent to lay them out, so each gets its full size here before the
        // snapshot. The id must be one that createViews filled, since operator[] would add an
        // empty entry for any other.
        auto& view = *views[viewId];
        view.setSize (720, 512);
        return view.createComponentSnapshot (view.getLocalBounds());
    };

    // Away from the logo, the heading and the title-bar buttons only the background shows.
    const juce::Point<int> backgroundOnly (600, 480);
    // Draws the bare picture stretched over the same 720 x 512 area, so that the probed pixel went
    // through the same scaling and the colours can be compared exactly.
    const auto expectedBackground = [&] (const juce::Drawable& picture)
    {
        juce::Image image (juce::Image::RGB, 720, 512, true);
        juce::Graphics g (image);
        picture.drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
        return image.getPixelAt (backgroundOnly.x, backgroundOnly.y);
    };

    const auto& images = getSkinImages();
    EXPECT_EQ (drawn (ViewId::account).getPixelAt (backgroundOnly.x, backgroundOnly.y), expectedBackground (*images.settingsBackground.get()));
    EXPECT_EQ (drawn (ViewId::manageProfiles).getPixelAt (backgroundOnly.x, backgroundOnly.y),
               expectedBackground (*images.settingsBackground.get()));
    EXPECT_EQ (drawn (ViewId::webPage).getPixelAt (backgroundOnly.x, backgroundOnly.y), expectedBackground (*images.webViewBackground.get()));
    EXPECT_EQ (drawn (ViewId::confirmation).getPixelAt (backgroundOnly.x, backgroundOnly.y),
               expectedBackground (*images.successBackground.get()));

    // The logo sits in the header's logo place: the middle of its mark's dot is white.
    const auto logoArea = juce::Rectangle<int> (17, 17, 120, 40);
    // With the logo area at (17, 17) and 40 high, the probed pixel is (34, 37).
    EXPECT_EQ (drawn (ViewId::account).getPixelAt (logoArea.getX() + 17, logoArea.getCentreY()), juce::Colours::white);
}

TEST_F (Skin, LetsGoOfTheLargePicturesThatTheShownScreenDoesNotDraw)
{
    struct Case
    {
        int shownViewId;
        bool settingsBackground, webViewBackground, successPictures;
    };
    // The flags tell which pictures must still be decoded after the release. Id 0 belongs to none
    // of the created screens, so all the large ones go.
    const Case cases[] = {
        { ViewId::account, true, false, false },
        { ViewId::manageProfiles, true, false, false },
        { ViewId::webPage, false, true, false },
        { ViewId::confirmation, false, false, true },
        { 0, false, false, false },
    };
    // These stay or go as one group: the confirmation screen keeps the German, French and Japanese
    // illustrations too, although English is installed.
    SkinImage SkinImages::*const successPictures[] = { &SkinImages::successBackground, &SkinImages::successIllustration,
                                                       &SkinImages::successIllustrationGerman, &SkinImages::successIllustrationFrench,
                                                       &SkinImages::successIllustrationJapanese };

    ZORVASkin skin (appState);
    auto& images = getSkinImages();

    for (const auto& c : cases)
    {
        // get() decodes again whatever the previous case released. Without this, a picture missing
        // below could be left over from an earlier round and not the work of this call.
        for (auto entry : SkinImages::entries)
            ASSERT_NE ((images.*entry).get(), nullptr);

        // No screens were created in this test; the id alone decides what is released.
        skin.releaseImagesNotShownBy (c.shownViewId);

        EXPECT_EQ (images.settingsBackground.isDecoded(), c.settingsBackground) << c.shownViewId;
        EXPECT_EQ (images.webViewBackground.isDecoded(), c.webViewBackground) << c.shownViewId;
        for (auto picture : successPictures)
            EXPECT_EQ ((images.*picture).isDecoded(), c.successPictures) << c.shownViewId;
        for (auto small : { &SkinImages::logo, &SkinImages::primaryButton, &SkinImages::alertIcon, &SkinImages::versionPill,
                            &SkinImages::dividerLine })
            EXPECT_TRUE ((images.*small).isDecoded()) << c.shownViewId << ": small pictures stay";
    }
}
