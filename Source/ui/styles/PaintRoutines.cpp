/*
 * Draws the backgrounds of whole screens and the white bar beside a headline. Each background
 * blackens the clip region before it looks for a picture. Two screens share a helper that
 * stretches a vector drawing at every paint, while the third asks the skin images for a picture
 * already rendered at display size. The routines keep no state of their own: pictures come from
 * the skin images, and the language is read again at each call.
 */
#include "ui/styles/PaintRoutines.h"

#include "localisation/Localisation.h"
#include "ui/layout/LayoutRectangles.h"
#include "ui/skin/SkinFontFactory.h"
#include "ui/skin/SkinImages.h"

namespace tessary
{
namespace
{
void fillBlackThenDraw (juce::Graphics& g, const juce::Drawable* picture, juce::Rectangle<float> area)
{
    g.fillAll (juce::Colours::black);
    if (picture != nullptr)
        picture->drawWithin (g, area, juce::RectanglePlacement::stretchToFit, 1.0f);
}
} // namespace

void paintWebViewBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.fillAll (juce::Colours::black);

    // The screen's pixels on the display (its size times the display's and the interface's scale), which the
    // picture is rendered at once, so that every paint only copies it.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // An area of 800 × 600 at a scale of 1.5 asks for a picture of 1200 × 900.
    const auto picture = getSkinImages().webViewBackground.getRenderedAt (juce::roundToInt (area.getWidth() * scale),
                                                                          juce::roundToInt (area.getHeight() * scale));
    if (! picture.isValid())
        return;

    // The opacity set below ends with this scope, so the caller's drawing state is left as it was.
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    // Brings the picture back to the area's logical size: 1200 pixels over a width of 800 scale by
    // two thirds, which the display scale of 1.5 cancels, so pixels land one to one.
    g.drawImageTransformed (picture, juce::AffineTransform::scale (area.getWidth() / (float) picture.getWidth(),
                                                                   area.getHeight() / (float) picture.getHeight())
                                         .translated (area.getX(), area.getY()));
}

void paintSettingsBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    fillBlackThenDraw (g, getSkinImages().settingsBackground.get(), area);
}

void paintSuccessBackground (const juce::ValueTree& appState, juce::Graphics& g, juce::Rectangle<float> area)
{
    auto& images = getSkinImages();
    fillBlackThenDraw (g, images.successBackground.get(), area);

    const juce::Drawable* illustration = nullptr;
    switch (getUiLanguage (appState))
    {
        case LanguageId::german: illustration = images.successIllustrationGerman.get(); break;
        case LanguageId::french: illustration = images.successIllustrationFrench.get(); break;
        case LanguageId::japanese: illustration = images.successIllustrationJapanese.get(); break;
        default: illustration = images.successIllustration.get(); break;
    }

    // The place comes from the layout and not from `area`, so the illustration does not move or
    // grow with the area passed in.
    if (illustration != nullptr)
        illustration->drawWithin (g, successIllustrationBounds(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

juce::Rectangle<int> getHeadlineMarkerBounds (juce::Rectangle<int> headlineBounds)
{
    // A headline at y 100 with height 30 gives 100 + 15 - 2 = 113, so the bar covers 113 to 127.
    return { 0, headlineBounds.getY() + headlineBounds.getHeight() / 2 - 2, 23, 14 };
}

void paintHeadlineMarker (juce::Graphics& g, const juce::Component& headline)
{
    g.setColour (juce::Colours::white);
    // The headline's bounds are in its parent's coordinates, so `g` must be the parent's context.
    g.fillRect (getHeadlineMarkerBounds (headline.getBounds()));
}
} // namespace tessary
