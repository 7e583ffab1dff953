/*
 * Draws the release notes' editor by passing the work on: background and outline go to
 * ZORVATextEditorLNF's static helpers, so both editor styles change together, and the scrollbar
 * goes to the framework once its thumb colour is set. The menu background and font are its own.
 */
#include "ui/lookandfeel/ZORVAReleaseNotesLNF.h"

#include "ui/lookandfeel/ZORVATextEditorLNF.h"
#include "ui/skin/SkinFontFactory.h"
#include "ui/skin/StyleRegistry.h"

namespace tessary
{
ZORVAReleaseNotesLNF& ZORVAReleaseNotesLNF::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVAReleaseNotesLNF> (appState);
}

ZORVAReleaseNotesLNF::ZORVAReleaseNotesLNF (const juce::ValueTree& tree) : appState (tree)
{
}

ZORVAReleaseNotesLNF::~ZORVAReleaseNotesLNF() = default;

void ZORVAReleaseNotesLNF::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width,
                                          int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                          bool isMouseOver, bool isMouseDown)
{
    // The framework's drawing looks the thumb colour up on the scrollbar itself, so it has to be
    // written before the call below; it replaces a thumb colour set by the owner.
    scrollbar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (thumbArgb));
    juce::LookAndFeel_V4::drawScrollbar (g, scrollbar, x, y, width, height, isScrollbarVertical, thumbStartPosition,
                                         thumbSize, isMouseOver, isMouseDown);
}

void ZORVAReleaseNotesLNF::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    ZORVATextEditorLNF::fillEditorBackground (g, editor);
}

void ZORVAReleaseNotesLNF::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    ZORVATextEditorLNF::drawEditorOutline (g, width, height, editor);
}

void ZORVAReleaseNotesLNF::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (juce::Colour (0xff000000));
}

juce::Font ZORVAReleaseNotesLNF::getPopupMenuFont()
{
    // The language is read at each call, so a menu opened after a language change gets the
    // matching face.
    return makeSkinRegularFont (13.0f, 0.02f, getUiLanguage (appState));
}
} // namespace tessary
