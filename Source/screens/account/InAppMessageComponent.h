#pragma once

#include "ui/dialogs/DialogComponent.h"
#include "ui/widgets/DoubleClickCopyEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** The account screen's panel that shows one in-app message: a text above and below a copyable promo code, a
    call-to-action button and a dismiss button, on a rounded, semi-transparent plate with an outline. It only
    lays out and draws; the account screen fills its colours, fonts, styles and texts from the message, attaches
    the button actions and shows or hides it. Drags on it (and on its two texts) move the window.

    @code
    panel.setTopText ("Save now");
    panel.setMessageFont (font, juce::Colours::white);
    panel.setSize (188, (int) panel.getPreferredHeight());
    @endcode

    Message thread. */
class InAppMessageComponent : public juce::Component
{
public:
    explicit InAppMessageComponent (const juce::String& name);
    ~InAppMessageComponent() override;

    void setCtaText (const juce::String& text);
    void setDismissText (const juce::String& text);
    void setCtaLookAndFeel (juce::LookAndFeel* lookAndFeel);
    void setDismissLookAndFeel (juce::LookAndFeel* lookAndFeel);

    /** Replace the editor's text; the new text takes the editor's current font and text colour. */
    void setTopText (const juce::String& text);
    void setBottomText (const juce::String& text);
    void setPromoCodeText (const juce::String& text);

    /** Font and text colour of the top and bottom texts, applied to the text already there as well. */
    void setMessageFont (const juce::Font& font, juce::Colour colour);
    /** Font and text colour of the promo code, applied to the text already there as well. */
    void setPromoCodeFont (const juce::Font& font, juce::Colour colour);

    /** The height that shows everything: the three text heights, the margins and both buttons. */
    float getPreferredHeight() const;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The look of the three editors: the dialogs' transparent editors, so that only their text shows on
        the plate. */
    class MessageEditorLNF : public DialogComponent::EditorLNF
    {
    };

    juce::Colour outlineColour { juce::Colours::orange };
    juce::Colour fillColour { 0xff000000 };
    juce::TextButton ctaButton { "ctaButton" };
    juce::TextButton dismissButton { "dismissButton" };
    juce::TextEditor messageEditorTop { "messageEditorTop" };
    juce::TextEditor messageEditorBottom { "messageEditorBottom" };
    DoubleClickCopyEditor promoCodeEditor { "promoCodeEditor" };

    const float outlineCornerSize = 6.0f;
    const float fillCornerSize = 5.0f;
    const float buttonMargin = 5.0f;
    const float promoCodeGap = 1.0f;
    const float horizontalInset = 8.0f;
    const float edgeMargin = 5.0f;
    const float buttonHeight = 20.0f;

    /** The plate is drawn with this alpha whatever the fill colour's own. */
    static constexpr float fillAlpha = 0.8f;

private:
    MessageEditorLNF editorLookAndFeel;

    static void replaceText (juce::TextEditor& editor, const juce::String& text);
    static void applyFont (juce::TextEditor& editor, const juce::Font& font, juce::Colour colour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InAppMessageComponent)
};
} // namespace tessary
