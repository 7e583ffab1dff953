#pragma once

#include "ui/lookandfeel/ZORVABaseButtonLNF.h"

namespace tessary
{
/** The pill button in blue (the dialogs' buttons): Lato Regular 12, no outline. */
class ZORVASecondaryButtonLNF : public ZORVABaseButtonLNF
{
public:
    static ZORVASecondaryButtonLNF& getInstance (const juce::ValueTree& appState);

private:
    friend class StyleRegistry;
    explicit ZORVASecondaryButtonLNF (const juce::ValueTree& appState);
};

/** The secondary button's colours in Lato Bold 9 with wide letter spacing, for dialogs. */
class ZORVADialogButtonLNF : public ZORVABaseButtonLNF
{
public:
    static ZORVADialogButtonLNF& getInstance (const juce::ValueTree& appState);

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

private:
    friend class StyleRegistry;
    explicit ZORVADialogButtonLNF (const juce::ValueTree& appState);
};

/** The outlined pill: white outline and text on a clear fill; white with black text while toggled on.
    Lato Regular 12. */
class ZORVATertiaryButtonLNF : public ZORVABaseButtonLNF
{
public:
    static ZORVATertiaryButtonLNF& getInstance (const juce::ValueTree& appState);

private:
    friend class StyleRegistry;
    explicit ZORVATertiaryButtonLNF (const juce::ValueTree& appState);
};

/** The pill of alert windows: dark amber with an amber outline, Lato Regular 10. */
class ZORVAAlertButtonLNF : public ZORVABaseButtonLNF
{
public:
    static ZORVAAlertButtonLNF& getInstance (const juce::ValueTree& appState);

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

private:
    friend class StyleRegistry;
    explicit ZORVAAlertButtonLNF (const juce::ValueTree& appState);
};

/** The call-to-action button of the in-app message panel: black outline on a clear fill, Lato Regular 9.
    The account screen gives it the colours of the current message through the setters. */
class ZORVAInAppMessageCtaButtonLNF : public ZORVABaseButtonLNF
{
public:
    static ZORVAInAppMessageCtaButtonLNF& getInstance (const juce::ValueTree& appState);

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

private:
    friend class StyleRegistry;
    explicit ZORVAInAppMessageCtaButtonLNF (const juce::ValueTree& appState);
};

/** The dismiss button of the in-app message panel: white text only, Lato Regular 9. The account screen
    gives it the message's text colour through setCaptionColour. */
class ZORVAInAppMessageDismissButtonLNF : public ZORVABaseButtonLNF
{
public:
    static ZORVAInAppMessageDismissButtonLNF& getInstance (const juce::ValueTree& appState);

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

private:
    friend class StyleRegistry;
    explicit ZORVAInAppMessageDismissButtonLNF (const juce::ValueTree& appState);
};
} // namespace tessary
