/*
 * Draws text editors, their scrollbars and their right-click menu. Editor colours are looked up on
 * the editor at each paint, whereas the menu's text and highlight colours are set once in the
 * constructor. The two editor overrides only forward to static helpers, which need no instance and
 * so also serve ZORVAReleaseNotesLNF.
 */
#include "ui/lookandfeel/ZORVATextEditorLNF.h"

#include "ui/skin/SkinColours.h"
#include "ui/skin/SkinFontFactory.h"
#include "ui/skin/StyleRegistry.h"

namespace tessary
{
ZORVATextEditorLNF& ZORVATextEditorLNF::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVATextEditorLNF> (appState);
}

ZORVATextEditorLNF::ZORVATextEditorLNF (const juce::ValueTree& tree) : appState (tree)
{
    // The menu's ground is black as well, so highlighting a row changes neither its fill nor its
    // text colour.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff000000));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffffffff));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff));
}

ZORVATextEditorLNF::~ZORVATextEditorLNF() = default;

void ZORVATextEditorLNF::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int, int y, int, int height,
                                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    if (isScrollbarVertical)
    {
        // The translucent track is painted over the thumb.
        g.setColour (juce::Colours::white);
        // The line sits at a fixed x of 6 whatever the bar's width, so the bar has to be at least
        // 8 pixels wide to show it in full.
        g.fillRoundedRectangle (6.0f, (float) thumbStartPosition, 2.0f, (float) thumbSize, 0.3f);
        g.setColour (withSkinAlpha (juce::Colours::white, 0.3f));
        g.fillRoundedRectangle (6.0f, (float) y, 2.0f, (float) height, 0.3f);
    }
    else
    {
        // A horizontal bar gets a 3-pixel thumb and no track.
        g.setColour (juce::Colours::white);
        g.fillRect (thumbStartPosition, y, thumbSize, 3);
    }
}

void ZORVATextEditorLNF::fillEditorBackground (juce::Graphics& g, juce::TextEditor& editor)
{
    g.fillAll (editor.findColour (juce::TextEditor::backgroundColourId));
}

void ZORVATextEditorLNF::drawEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Only the direct parent is looked at; an editor nested deeper in an alert window keeps its
    // outline.
    if (dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) != nullptr || ! editor.isEnabled())
        return;

    // Passing true also counts focus held by a child of the editor.
    const auto focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    // The corner size (0.5) comes before the line thickness (2).
    g.drawRoundedRectangle (juce::Rectangle<int> (0, 0, width, height).toFloat().reduced (0.5f), 0.5f, 2.0f);
}

void ZORVATextEditorLNF::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    fillEditorBackground (g, editor);
}

void ZORVATextEditorLNF::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    drawEditorOutline (g, width, height, editor);
}

void ZORVATextEditorLNF::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (juce::Colour (0xff000000));
}

juce::Font ZORVATextEditorLNF::getPopupMenuFont()
{
    return makeSkinRegularFont (22.0f, 0.0f, getUiLanguage (appState));
}
} // namespace tessary
