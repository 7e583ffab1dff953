/*
 * Builds a message panel from three read-only editors and two buttons, stacks them in a column and
 * paints a rounded plate behind them. The setters change the editors and buttons directly but
 * start no layout, so after a new text or font the panel must be sized again for the heights to
 * follow. resized() measures the texts at the width they are about to get, while
 * getPreferredHeight() reads them at the width they have now. Mouse events on the panel are handed
 * on to the top-level component.
 */
#include "screens/account/InAppMessageComponent.h"

#include "ui/skin/SkinFontFactory.h"
#include "ui/widgets/TopLevelMouseForwarding.h"

namespace tessary
{
namespace
{
void setUpMessageEditor (juce::TextEditor& editor, bool takesClicks)
{
    editor.setReadOnly (true);
    editor.setMultiLine (true, true);
    editor.setCaretVisible (false);
    editor.setScrollbarsShown (false);
    editor.setPopupMenuEnabled (false);
    // No border: an editor given its text's height shows all of it.
    editor.setBorder ({});
    // With both flags false neither the editor nor its children take the mouse, so a press on the
    // text lands on the panel and its mouse handlers.
    if (! takesClicks)
        editor.setInterceptsMouseClicks (false, false);
}
} // namespace

InAppMessageComponent::InAppMessageComponent (const juce::String& name) : juce::Component (name)
{
    for (auto* child : std::initializer_list<juce::Component*> { &ctaButton, &dismissButton, &messageEditorTop,
                                                                 &messageEditorBottom, &promoCodeEditor })
        addAndMakeVisible (child);

    for (auto* editor : { &messageEditorTop, &messageEditorBottom, static_cast<juce::TextEditor*> (&promoCodeEditor) })
        editor->setLookAndFeel (&editorLookAndFeel);

    setUpMessageEditor (messageEditorTop, false);
    setUpMessageEditor (messageEditorBottom, false);
    // The promo code takes clicks so that a double click can copy it.
    setUpMessageEditor (promoCodeEditor, true);

    // The panel is drawn from a cached image, so a new value written straight to outlineColour or
    // fillColour shows only after a repaint().
    setBufferedToImage (true);
}

InAppMessageComponent::~InAppMessageComponent()
{
    // editorLookAndFeel is declared after the editors and therefore destroyed before them; without
    // this reset they would still point to it when their own destructors run.
    for (auto* editor : { &messageEditorTop, &messageEditorBottom, static_cast<juce::TextEditor*> (&promoCodeEditor) })
        editor->setLookAndFeel (nullptr);
}

void InAppMessageComponent::setCtaText (const juce::String& text) { ctaButton.setButtonText (text); }
void InAppMessageComponent::setDismissText (const juce::String& text) { dismissButton.setButtonText (text); }
// The button does not own its style: the caller keeps it alive while it is set here and passes
// nullptr before destroying it. The same holds for the dismiss button.
void InAppMessageComponent::setCtaLookAndFeel (juce::LookAndFeel* lookAndFeel) { ctaButton.setLookAndFeel (lookAndFeel); }

void InAppMessageComponent::setDismissLookAndFeel (juce::LookAndFeel* lookAndFeel)
{
    dismissButton.setLookAndFeel (lookAndFeel);
}

void InAppMessageComponent::setTopText (const juce::String& text) { replaceText (messageEditorTop, text); }
void InAppMessageComponent::setBottomText (const juce::String& text) { replaceText (messageEditorBottom, text); }
void InAppMessageComponent::setPromoCodeText (const juce::String& text) { replaceText (promoCodeEditor, text); }

void InAppMessageComponent::setMessageFont (const juce::Font& font, juce::Colour colour)
{
    applyFont (messageEditorTop, font, colour);
    applyFont (messageEditorBottom, font, colour);
}

void InAppMessageComponent::setPromoCodeFont (const juce::Font& font, juce::Colour colour)
{
    applyFont (promoCodeEditor, font, colour);
}

float InAppMessageComponent::getPreferredHeight() const
{
    // A text height follows from how the text wraps at the editor's present width, so after a
    // change of width these values are right only once resized() has run.
    const auto textHeights = (float) (messageEditorTop.getTextHeight() + promoCodeEditor.getTextHeight()
                                      + messageEditorBottom.getTextHeight());
    // The fixed parts come to 15 + 1 + 50 = 66 pixels. The column in resized() uses 61 of them,
    // which leaves 5 free below the dismiss button's margin.
    return 3.0f * edgeMargin + textHeights + promoCodeGap + 2.0f * (buttonMargin + buttonHeight);
}

// A component takes the mouse over its whole area by default, so without these three handlers a
// drag that starts on the panel would not reach the window.
void InAppMessageComponent::mouseDown (const juce::MouseEvent& event)
{
    forwardToTopLevel (*this, &juce::Component::mouseDown, event);
}

void InAppMessageComponent::mouseDrag (const juce::MouseEvent& event)
{
    forwardToTopLevel (*this, &juce::Component::mouseDrag, event);
}

void InAppMessageComponent::mouseUp (const juce::MouseEvent& event)
{
    forwardToTopLevel (*this, &juce::Component::mouseUp, event);
}

void InAppMessageComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (outlineColour);
    g.drawRoundedRectangle (bounds, outlineCornerSize, 1.0f);
    // The alpha is replaced, not multiplied: a transparent colour from the service still gives a plate.
    g.setColour (fillColour.withAlpha (fillAlpha));
    // The fill lies one pixel inside the bounds, and its corner radius of 5 is the outline's 6
    // less that pixel, so the two curves run parallel.
    g.fillRoundedRectangle (bounds.reduced (1.0f), fillCornerSize);
}

void InAppMessageComponent::resized()
{
    // A panel 188 pixels wide gives its texts 180 and each button half of that, 90.
    const auto width = (float) getWidth() - horizontalInset;
    using Item = juce::FlexItem;

    // Text heights depend on the wrapping width: measure them at the width the texts are about to get.
    for (auto* editor : { &messageEditorTop, &messageEditorBottom, static_cast<juce::TextEditor*> (&promoCodeEditor) })
        editor->setSize ((int) width, editor->getHeight());

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (Item (messageEditorTop).withWidth (width).withHeight ((float) messageEditorTop.getTextHeight())
                          .withAlignSelf (Item::AlignSelf::center).withMargin ({ edgeMargin, 0, 0, 0 }));
    column.items.add (Item (promoCodeEditor).withWidth (width).withHeight ((float) promoCodeEditor.getTextHeight())
                          .withAlignSelf (Item::AlignSelf::center).withMargin ({ 0, 0, promoCodeGap, 0 }));
    // An empty bottom text gets no place in the column, so the call-to-action button moves up to
    // the promo code; the editor keeps the bounds it had.
    if (! messageEditorBottom.isEmpty())
        column.items.add (Item (messageEditorBottom).withWidth (width)
                              .withHeight ((float) messageEditorBottom.getTextHeight())
                              .withAlignSelf (Item::AlignSelf::center));
    column.items.add (Item (ctaButton).withWidth (width / 2.0f).withHeight (buttonHeight)
                          .withAlignSelf (Item::AlignSelf::center).withMargin ({ buttonMargin, 0, buttonMargin, 0 }));
    column.items.add (Item (dismissButton).withWidth (width / 2.0f).withHeight (buttonHeight)
                          .withAlignSelf (Item::AlignSelf::center).withMargin ({ 0, 0, edgeMargin, 0 }));
    column.performLayout (getLocalBounds());
}

void InAppMessageComponent::replaceText (juce::TextEditor& editor, const juce::String& text)
{
    // Clearing first turns the insertion into a replacement. The read-only flag stops typing by
    // the user, not this insertion from code.
    editor.clear();
    editor.insertTextAtCaret (text);
}

void InAppMessageComponent::applyFont (juce::TextEditor& editor, const juce::Font& font, juce::Colour colour)
{
    editor.setFont (font);
    editor.setLineSpacing (getSkinLineSpacing (font));
    editor.setColour (juce::TextEditor::textColourId, colour);
    // Re-applying the font to the text there also gives it the new colour, so fonts and texts may come in
    // either order.
    editor.applyFontToAllText (font, true);
}
} // namespace tessary
