#pragma once

#include "ui/links/ExternalLink.h"
#include "ui/widgets/WrappedTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tessary
{
/** The base of the in-screen dialogs. It owns one fixed set of children: five read-only, click-through text
    editors (title, sub-title, message, progress message, progress status), four text buttons (link, close,
    primary, secondary) and a progress bar bound to `progressValue`. A subclass places the children it uses
    in its resized(); the others keep empty bounds and never show. Owners set the texts, fonts, colours and
    click handlers through the public members, then the bounds, and show the dialog.

    The dialog draws through a cached image of itself, and passes mouse presses, drags and releases on to the
    main window so that the borderless window can be dragged by it. Message thread, except `progressValue`,
    which a download's progress thread writes while the bar reads it. */
class DialogComponent : public juce::Component
{
public:
    explicit DialogComponent (const juce::String& componentName);
    ~DialogComponent() override;

    /** The look of the five editors: no background and no outline, so only their text shows over the
        dialog's own painting. */
    class EditorLNF : public juce::LookAndFeel_V4
    {
    public:
        void fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&) override {}
        void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    };

    juce::Colour backgroundColour { juce::Colours::black };
    WrappedTextEditor titleTextEditor { "titleTextEditor" };
    WrappedTextEditor subTitleTextEditor { "subTitleTextEditor" };
    WrappedTextEditor messageTextEditor { "messageTextEditor" };
    WrappedTextEditor progressMessageEditor { "progressMessageEditor" };
    WrappedTextEditor progressStatusEditor { "progressStatusEditor" };
    juce::TextButton linkButton { "linkButton" };
    juce::TextButton closeButton { "closeButton" };
    juce::TextButton primaryButton { "primaryButton" };
    juce::TextButton secondaryButton { "secondaryButton" };
    double progressValue = 0.0; // 0 to 1
    juce::ProgressBar progressBar { progressValue };
    EditorLNF editorLNF;

    void setTitleText (const juce::String& text);
    void setMessageText (const juce::String& text);

    /** Applies the font to all of the editor's text, makes it the editor's current font, spaces its lines as
        the font's face asks (getSkinLineSpacing), sets the text colour and cuts the text again for the font.
        setProgressFont styles both progress editors. */
    void setTitleFont (const juce::Font& font, juce::Colour colour);
    void setMessageFont (const juce::Font& font, juce::Colour colour);
    void setProgressFont (const juce::Font& font, juce::Colour colour);

    /** Sets the text of `linkButton`, leaving its click handler alone. */
    void setLinkButtonText (const juce::String& text);

    /** Sets the text of `linkButton` and makes a click open `url`: in the in-app web page (it writes the
        address into "TEMP_webViewUrl" and shows view 8) when `openInWebView` is set, else through
        `openInBrowser`. Only web addresses (http, https) are opened; a click on any other address does nothing.
        The handler keeps a handle on `appState`. */
    virtual void setLinkButton (juce::ValueTree& appState, const juce::String& text, const juce::String& url,
                                bool openInWebView, OpenInBrowser openInBrowser);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** The width in whole pixels of the button's text in the font its look-and-feel gives it for a height
        of 1 (the edition's button styles return fixed fonts). */
    static int getTextWidth (juce::TextButton& button);

    /** The width in whole pixels of the editor's whole held text on one line in its current font. */
    static int getTextWidth (const WrappedTextEditor& editor);

protected:
    /** The dialog's bounds reduced by 2, filled as a rounded rectangle of corner 5 in `backgroundColour`. */
    juce::Rectangle<float> paintBaseFill (juce::Graphics& g) const;

    /** Gives `child` the rectangle, with a negative width or height made 0. */
    static void place (juce::Component& child, juce::Rectangle<int> bounds);

    /** Cuts `amount` from every side of `area`, bottom first. */
    static void cutAllSides (juce::Rectangle<int>& area, int amount);

private:
    std::array<WrappedTextEditor*, 5> getEditors() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogComponent)
};
} // namespace tessary
