// The style gallery's screens: the account screen, the QR window with its code and after a failed request,
// the profile management screen, the confirmation screen and the in-app message panel, each as the
// application draws it (its own captions, fonts and widths), in each of the five languages. One PNG sheet per
// language under gallery/ in the build folder, for people to look at; the test checks that each picture
// shows something and that the files are written.

#include "ScreenStates.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace
{
/** A screen state of the gallery, found by the names the text-fit test knows it by. */
struct GalleryShot
{
    const char* screen;
    const char* state;
    const char* caption;
};

const GalleryShot shots[] = {
    { "account", "profiles, update banner, in-app message", "Account screen" },
    { "QR window", "code shown", "QR window, code shown" },
    { "QR window", "request failed", "QR window, request failed" },
    { "profile management", "two profiles", "Profile management" },
    { "confirmation", "first profile", "Confirmation" },
};

constexpr int shotWidth = 720, shotHeight = 512, captionHeight = 28, gap = 10;
constexpr int panelScale = 2;

class StyleGalleryScreens : public ScreenStates
{
protected:
    const juce::File folder { TESSARY_GALLERY_DIR };

    static ScreenStates::State findState (const GalleryShot& shot)
    {
        for (const auto& state : allStates())
            if (juce::String (state.screen) == shot.screen && juce::String (state.name) == shot.state)
                return state;
        ADD_FAILURE() << "no state " << shot.screen << ", " << shot.state;
        return {};
    }

    static void caption (juce::Graphics& g, const juce::String& text, juce::Point<int> at)
    {
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (16.0f, juce::Font::bold));
        g.drawText (text, at.x, at.y, shotWidth, captionHeight, juce::Justification::centredLeft);
    }
};
} // namespace

TEST_F (StyleGalleryScreens, TheScreensAsTheApplicationDrawsThemInEveryLanguage)
{
    folder.createDirectory();
    const int rows = ((int) std::size (shots) + 2) / 2;

    for (const auto& language : screenLanguages)
    {
        juce::Image sheet (juce::Image::RGB, 2 * shotWidth + 3 * gap, rows * (shotHeight + captionHeight + gap) + gap, true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff202020));

        for (size_t i = 0; i <= std::size (shots); ++i)
        {
            const juce::Point<int> at (gap + (int) (i % 2) * (shotWidth + gap),
                                       gap + (int) (i / 2) * (shotHeight + captionHeight + gap));
            const auto& shot = shots[i < std::size (shots) ? i : 0];
            startState (language.id);
            auto& screen = findState (shot).show (*this);
            auto picture = screen.createComponentSnapshot (screen.getLocalBounds(), true, 1.0f);

            auto title = juce::String (shot.caption);
            if (i == std::size (shots))
            {
                // The in-app message panel of the account screen, enlarged.
                auto* account = dynamic_cast<ZORVASettingsAccountView*> (&screen);
                ASSERT_NE (account, nullptr);
                ASSERT_TRUE (account->inAppMessageComponent.isVisible()) << language.code;
                picture = picture.getClippedImage (account->inAppMessageComponent.getBounds().expanded (4))
                              .rescaled (panelScale * (account->inAppMessageComponent.getWidth() + 8),
                                         panelScale * (account->inAppMessageComponent.getHeight() + 8));
                title = "In-app message panel (" + juce::String (panelScale) + " x)";
            }

            EXPECT_GT (countColours (picture), 8) << shot.caption << ", " << language.code;
            caption (g, title + " (" + language.code + ")", at);
            g.drawImageAt (picture, at.x, at.y + captionHeight);
        }

        const auto file = folder.getChildFile (juce::String ("screens-") + language.code + ".png");
        file.deleteFile();
        {
            juce::FileOutputStream stream (file);
            ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, stream));
        }
        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (file).isValid()) << file.getFullPathName();
    }
}
