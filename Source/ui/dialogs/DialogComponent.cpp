/*
 * Builds the children that the dialogs share and supplies the painting, measuring and placing
 * steps their subclasses use. A subclass's paint() can call paintBaseFill() and draw its outline
 * on the rectangle it returns; its resized() trims the local bounds, with cutAllSides() or by
 * hand, and gives out the pieces through place(). Widths come from the texts and fonts held at
 * that moment, so those must be set before the bounds. Mouse events that reach the dialog go on to
 * the top-level window.
 */
#include "ui/dialogs/DialogComponent.h"

#include "state/AppKeys.h"
#include "state/AppState.h"
#include "ui/skin/SkinFontFactory.h"
#include "ui/widgets/TopLevelMouseForwarding.h"

namespace tessary
{
DialogComponent::DialogComponent (const juce::String& componentName) : juce::Component (componentName)
{
    for (auto* editor : getEditors())
        editor->setLookAndFeel (&editorLNF);

    for (auto* child : std::initializer_list<juce::Component*> { &closeButton, &linkButton, &primaryButton,
                                                                  &secondaryButton, &titleTextEditor,
                                                                  &subTitleTextEditor, &messageTextEditor })
        addAndMakeVisible (child);

    // These three start hidden and stay so until an owner makes them visible, even when a subclass
    // has already given them bounds.
    for (auto* child : std::initializer_list<juce::Component*> { &progressBar, &progressMessageEditor,
                                                                  &progressStatusEditor })
        addChildComponent (child);

    for (auto* editor : getEditors())
    {
        editor->setReadOnly (true);
        editor->setMultiLine (true, true);
        editor->setCaretVisible (false);
        editor->setScrollbarsShown (false);
        editor->setPopupMenuEnabled (false);
        // A press on the text falls through to the dialog, whose mouse handlers pass it on, so the
        // window can be dragged by the text too.
        editor->setInterceptsMouseClicks (false, false);
    }

    // The image is drawn again only after a repaint, so a plain field such as backgroundColour
    // needs a repaint() when it changes on a visible dialog.
    setBufferedToImage (true);
}

DialogComponent::~DialogComponent()
{
    // editorLNF is the last member and so goes first: no editor may still point at it then.
    for (auto* editor : getEditors())
        editor->setLookAndFeel (nullptr);
}

std::array<WrappedTextEditor*, 5> DialogComponent::getEditors() noexcept
{
    return { &titleTextEditor, &subTitleTextEditor, &messageTextEditor, &progressMessageEditor,
             &progressStatusEditor };
}

void DialogComponent::setTitleText (const juce::String& text)
{
    titleTextEditor.setText (text, false);
}

void DialogComponent::setMessageText (const juce::String& text)
{
    messageTextEditor.setText (text, false);
}

namespace
{
void applyFontAndColour (WrappedTextEditor& editor, const juce::Font& font, juce::Colour colour)
{
    // Before the font: the editor lays its lines out again when the font changes, not when the spacing does.
    editor.setLineSpacing (getSkinLineSpacing (font));
    editor.applyFontToAllText (font, true);
    editor.setColour (juce::TextEditor::textColourId, colour);
    // The colour id above affects text added later; text already in the editor keeps its old
    // colour until this call.
    editor.applyColourToAllText (colour, true);
    editor.rewrap();
}
} // namespace

void DialogComponent::setTitleFont (const juce::Font& font, juce::Colour colour)
{
    applyFontAndColour (titleTextEditor, font, colour);
}

void DialogComponent::setMessageFont (const juce::Font& font, juce::Colour colour)
{
    applyFontAndColour (messageTextEditor, font, colour);
}

void DialogComponent::setProgressFont (const juce::Font& font, juce::Colour colour)
{
    applyFontAndColour (progressMessageEditor, font, colour);
    applyFontAndColour (progressStatusEditor, font, colour);
}

void DialogComponent::setLinkButtonText (const juce::String& text)
{
    linkButton.setButtonText (text);
}

void DialogComponent::setLinkButton (juce::ValueTree& appState, const juce::String& text, const juce::String& url,
                                     bool openInWebView, OpenInBrowser openInBrowser)
{
    linkButton.setButtonText (text);
    // The captured tree is a handle on the same data as appState, so a click changes the
    // application's own state. Calling setLinkButton again replaces this handler.
    linkButton.onClick = [state = appState, url, openInWebView, openInBrowser = std::move (openInBrowser)]() mutable
    {
        if (! isWebAddress (url))
            return;

        if (openInWebView)
        {
            // The address goes in before the view changes, so that whatever reacts to the view
            // change already finds it.
            state.setProperty (AppStateKeys::TEMP_webViewUrl, url, nullptr);
            setViewState (state, ViewId::webPage);
        }
        else if (openInBrowser)
        {
            openInBrowser (url);
        }
    };
}

juce::Rectangle<float> DialogComponent::paintBaseFill (juce::Graphics& g) const
{
    const auto r = getLocalBounds().toFloat().reduced (2.0f);
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (r, 5.0f);
    return r;
}

void DialogComponent::paint (juce::Graphics& g)
{
    paintBaseFill (g);
}

void DialogComponent::mouseDown (const juce::MouseEvent& event)
{
    forwardToTopLevel (*this, &juce::Component::mouseDown, event);
}

void DialogComponent::mouseDrag (const juce::MouseEvent& event)
{
    forwardToTopLevel (*this, &juce::Component::mouseDrag, event);
}

void DialogComponent::mouseUp (const juce::MouseEvent& event)
{
    forwardToTopLevel (*this, &juce::Component::mouseUp, event);
}

int DialogComponent::getTextWidth (juce::TextButton& button)
{
    // A style that scales its font with the button's height, as JUCE's default look does, would be
    // measured far too narrow here.
    const auto font = button.getLookAndFeel().getTextButtonFont (button, 1);
    return font.getStringWidth (button.getButtonText());
}

int DialogComponent::getTextWidth (const WrappedTextEditor& editor)
{
    return editor.getFont().getStringWidth (editor.getHeldText());
}

void DialogComponent::place (juce::Component& child, juce::Rectangle<int> bounds)
{
    child.setBounds (bounds.withWidth (juce::jmax (0, bounds.getWidth())).withHeight (juce::jmax (0, bounds.getHeight())));
}

void DialogComponent::cutAllSides (juce::Rectangle<int>& area, int amount)
{
    // Each cut is limited to what is left: an area 8 high with an amount of 5 loses 5 at the
    // bottom, then 3 at the top, and ends at height 0, not below.
    area.removeFromBottom (amount);
    area.removeFromTop (amount);
    area.removeFromLeft (amount);
    area.removeFromRight (amount);
}
} // namespace tessary
