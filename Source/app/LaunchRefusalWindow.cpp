/*
 * Builds, lays out and shows the refusal window, and passes every way of closing it to one
 * callback. The constructor fills the text fields first, because the window's height is computed
 * from them by layOut, and only then puts the window on the desktop and shows it. The looks come
 * from shared instances that the window merely points to, so the destructor detaches them. The
 * width is fixed, and resized repeats the same layout.
 */
#include "app/LaunchRefusalWindow.h"

#include "localisation/Localisation.h"
#include "state/AppKeys.h"
#include "ui/lookandfeel/ZORVAAlertWindowLNF.h"
#include "ui/lookandfeel/ZORVATextEditorLNF.h"
#include "ui/skin/SkinColours.h"
#include "ui/skin/SkinFontFactory.h"
#include "ui/skin/SkinImages.h"

#include <TessaryAppData.h>

#include <utility>

namespace tessary
{
LaunchRefusalWindow::LaunchRefusalWindow (const LaunchRefusal& refusal, const juce::ValueTree& appState,
                                          std::function<void()> closed)
    : TopLevelWindow ({}, false), onClose (std::move (closed))
{
    auto& alertStyle = ZORVAAlertWindowLNF::getInstance (appState);
    // Needed before layOut, which asks the window's look for the height of the button.
    setLookAndFeel (&alertStyle);
    setDropShadowEnabled (false);

    const auto message = refusal.getMessage();
    setName (message.title);
    styleText (titleEditor, alertStyle.getAlertWindowTitleFont(), message.title);
    styleText (obstacleEditor, alertStyle.getAlertWindowMessageFont(), message.beforePlace);
    stylePath (appState, alertStyle.getAlertWindowMessageFont(), refusal.getPlace().getFullPathName());
    styleText (remedyEditor, alertStyle.getAlertWindowMessageFont(), message.afterPlace);

    closeButton.setButtonText (getLocalisedText (LocalisationKeys::close_btn_txt));
    // A close is only reported; the window stays up until its owner destroys it.
    closeButton.onClick = [this] { onClose(); };
    addAndMakeVisible (closeButton);

    // layOut runs here for its height, so the texts and fonts must be set by now. The resize that
    // follows runs it again through resized, with the same result.
    centreWithSize (width, layOut());
    // Creates the native window; before this call getPeer would give null and the hints and icon
    // would be skipped.
    addToDesktop (getDesktopWindowStyleFlags());

    if (auto* peer = getPeer())
    {
        // Before the icon: the framework sends its requests, these with them, when it gives a window an icon.
        windowManagerHints.describeAsDialog (peer->getNativeHandle(), getName().toStdString());
        peer->setIcon (juce::ImageCache::getFromMemory (TessaryAppData::TrayIcon_png, TessaryAppData::TrayIcon_pngSize));
    }

    setVisible (true);
    toFront (true);
    // Comes after setVisible, since a component that is not showing cannot take the keyboard
    // focus.
    closeButton.grabKeyboardFocus();
}

LaunchRefusalWindow::~LaunchRefusalWindow()
{
    // The path field has a look of its own, so clearing the window's look would not reach it; the
    // other children inherit theirs from the window.
    pathEditor.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void LaunchRefusalWindow::styleText (WrappedTextEditor& editor, const juce::Font& font, const juce::String& text)
{
    editor.setReadOnly (true);
    editor.setMultiLine (true, true);
    editor.setCaretVisible (false);
    // No scroll bars are needed, as layOut makes each field as tall as its text.
    editor.setScrollbarsShown (false);
    // The window is dragged by its texts too.
    editor.setInterceptsMouseClicks (false, false);
    editor.setBorder ({});
    // Room above the first line for the accent of a capital (À).
    editor.setIndents (0, textTopIndent);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    for (const auto colour : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                               juce::TextEditor::focusedOutlineColourId })
        editor.setColour (colour, juce::Colours::transparentBlack);
    // Font and text colour apply to text added afterwards, so both must be set before setText. The
    // false keeps setText from sending a change message.
    editor.setFont (font);
    editor.setText (text, false);
    addAndMakeVisible (editor);
}

// Styled apart from the other texts because this field keeps its mouse clicks, for selecting and
// copying; the window therefore cannot be dragged by it.
void LaunchRefusalWindow::stylePath (const juce::ValueTree& appState, const juce::Font& font, const juce::String& path)
{
    pathEditor.setLookAndFeel (&ZORVATextEditorLNF::getInstance (appState));
    pathEditor.setReadOnly (true);
    pathEditor.setMultiLine (true, true);
    pathEditor.setCaretVisible (false);
    pathEditor.setScrollbarsShown (false);
    // Select and copy through the menu too, for a user who does not know the clicks.
    pathEditor.setPopupMenuEnabled (true);
    pathEditor.setBorder ({});
    pathEditor.setIndents (pathPadding, pathPadding);

    const auto white = juce::Colours::white;
    pathEditor.setColour (juce::TextEditor::textColourId, white);
    pathEditor.setColour (juce::TextEditor::backgroundColourId, withSkinAlpha (juce::Colours::black, 0.3f));
    pathEditor.setColour (juce::TextEditor::highlightColourId, withSkinAlpha (white, 0.4f));
    pathEditor.setColour (juce::TextEditor::highlightedTextColourId, white);
    for (const auto outline : { juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId })
        pathEditor.setColour (outline, juce::Colours::transparentBlack);

    pathEditor.setFont (font);
    pathEditor.setText (path, false);
    // Return and Escape mean the same here as in the window's own keyPressed.
    pathEditor.onReturnKey = [this] { onClose(); };
    pathEditor.onEscapeKey = [this] { onClose(); };
    addAndMakeVisible (pathEditor);
}

void LaunchRefusalWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (ZORVAAlertWindowLNF::alertFillArgb));

    // Without an icon the window is still painted, and layOut keeps the icon's space free.
    if (auto* icon = getSkinImages().alertIcon.get())
        icon->drawWithin (g, juce::Rectangle<float> ((float) margin, (float) margin, (float) iconSize, (float) iconSize),
                          juce::RectanglePlacement::centred, 1.0f);

    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);
}

void LaunchRefusalWindow::resized()
{
    layOut();
}

// Works downwards: `area` is what is still free, 432 wide after the margins (480 - 2 * 24), and
// each step takes its part from the top. It depends on the constant width and the texts, not on
// the window's current size.
int LaunchRefusalWindow::layOut()
{
    // The window is as tall as its texts need: they are laid out from the top of an area without an end.
    auto area = juce::Rectangle<int> (width, unboundedHeight).reduced (margin);

    // The title stands beside the icon, in the middle of its height while it is no taller.
    auto besideTheIcon = area.withTrimmedLeft (iconSize + gap);
    // Takes the height from a copy, so `area` still begins at the top margin and is cut by hand
    // below.
    placeText (titleEditor, besideTheIcon);
    const auto titleHeight = titleEditor.getHeight();
    // A title 30 high moves down by (40 - 30) / 2 = 5, to y 29, and the next text starts at 24 +
    // 40 + 12 = 76. One 60 high stays at 24, and the next text starts at 96.
    titleEditor.setTopLeftPosition (titleEditor.getX(), area.getY() + juce::jmax (0, (iconSize - titleHeight) / 2));
    area.removeFromTop (juce::jmax (iconSize, titleHeight) + gap);

    placeText (obstacleEditor, area);
    area.removeFromTop (gap / 2);
    placeText (pathEditor, area, pathPadding);
    area.removeFromTop (gap);
    placeText (remedyEditor, area);
    area.removeFromTop (gap + gap / 2);

    const int buttonHeight = getLookAndFeel().getAlertWindowButtonHeight();
    // Sizes the button to its label first, only so that the width can be read back. A fitted width
    // of 90 is raised to 120, which puts the button at x 24 + (432 - 120) / 2 = 180.
    closeButton.changeWidthToFitText (buttonHeight);
    const int buttonWidth = juce::jmax (minButtonWidth, closeButton.getWidth());
    closeButton.setBounds (area.getX() + (area.getWidth() - buttonWidth) / 2, area.getY(), buttonWidth, buttonHeight);

    return closeButton.getBottom() + margin;
}

void LaunchRefusalWindow::placeText (juce::TextEditor& editor, juce::Rectangle<int>& area, int extraHeight)
{
    // An editor wraps its text at its width, so it takes the width first and then the height of its text.
    editor.setBounds (area.withHeight (1));
    // removeFromTop also shortens the caller's `area`: a text 40 high placed at y 76 leaves the
    // area starting at 116.
    editor.setBounds (area.removeFromTop (editor.getTextHeight() + extraHeight));
}

bool LaunchRefusalWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey || key == juce::KeyPress::returnKey)
    {
        onClose();
        return true;
    }

    // Other keys are reported as unused, so the framework can offer them elsewhere.
    return false;
}

void LaunchRefusalWindow::userTriedToCloseWindow()
{
    onClose();
}

void LaunchRefusalWindow::mouseDown (const juce::MouseEvent& event)
{
    // Notes where the drag began; dragComponent relies on it for every move that follows.
    dragger.startDraggingComponent (this, event);
}

void LaunchRefusalWindow::mouseDrag (const juce::MouseEvent& event)
{
    // The null means no constrainer: nothing here limits where the window may be dragged.
    dragger.dragComponent (this, event, nullptr);
}
} // namespace tessary
