#include "ui/links/LinkFailureDialog.h"

#include "localisation/Localisation.h"
#include "state/AppKeys.h"
#include "ui/lookandfeel/ZORVACloseButtonLNFs.h"
#include "ui/skin/SkinColours.h"
#include "ui/skin/SkinFontFactory.h"
#include "ui/styles/DialogStyles.h"

namespace tessary
{
LinkFailureDialog::LinkFailureDialog()
{
    addAndMakeVisible (addressEditor);
    // Centred while it fits; a longer address starts at the field's left edge. At the top: a field centred up
    // and down counts the room below its line as text, and would grow with each layout.
    addressEditor.setJustification (juce::Justification::centredTop);
    addressEditor.setIndents (addressPadding, addressPadding);
    addressEditor.setBorder ({});

    closeButton.onClick = [this] { setVisible (false); };
}

void LinkFailureDialog::style (const juce::ValueTree& appState)
{
    styleErrorDialog (appState, *this);
    // Opaque: the dialog lies over whatever a screen shows there, texts included.
    backgroundColour = backgroundColour.withAlpha (1.0f);
    closeButton.setLookAndFeel (&ZORVACloseButtonLNF::getInstance());

    const auto white = juce::Colours::white;
    addressEditor.applyFontToAllText (makeSkinRegularFont (11.0f, 0.0f, getUiLanguage (appState)), true);
    addressEditor.setColour (juce::TextEditor::textColourId, white);
    addressEditor.applyColourToAllText (white, true);
    addressEditor.setColour (juce::TextEditor::backgroundColourId, withSkinAlpha (juce::Colours::black, 0.3f));
    addressEditor.setColour (juce::TextEditor::highlightColourId, withSkinAlpha (white, 0.4f));
    addressEditor.setColour (juce::TextEditor::highlightedTextColourId, white);
    for (const auto outline : { juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId })
        addressEditor.setColour (outline, juce::Colours::transparentBlack);

    resized();
}

void LinkFailureDialog::showFor (const juce::String& address)
{
    refreshTexts();
    addressEditor.setAddress (address);
    resized();
    toFront (false);
    setVisible (true);
}

void LinkFailureDialog::refreshTexts()
{
    setMessageText (getLocalisedText (LocalisationKeys::browser_open_failed_txt));
}

int LinkFailureDialog::getMessageHeight() const
{
    return messageTextEditor.getTextHeight();
}

int LinkFailureDialog::getAddressHeight() const
{
    // The text height holds the top indent; the same again below. One line, however long the address.
    return addressEditor.getTextHeight() + addressPadding;
}

int LinkFailureDialog::getNeededHeight() const
{
    return margin + getMessageHeight() + gap + getAddressHeight() + margin;
}

void LinkFailureDialog::resized()
{
    auto area = getLocalBounds().reduced (margin);
    place (closeButton, area.withLeft (area.getRight() - closeSize).withHeight (closeSize));

    // The message keeps clear of the close button on both sides, so that it stays centred. An editor wraps its
    // text at its width, so it takes the width first and then the height of its text.
    const auto messageArea = area.reduced (closeSize, 0);
    place (messageTextEditor, messageArea.withHeight (1));
    place (messageTextEditor, messageArea.withHeight (getMessageHeight()));

    area.removeFromTop (getMessageHeight() + gap);
    place (addressEditor, area.withHeight (getAddressHeight()));
}
} // namespace tessary
