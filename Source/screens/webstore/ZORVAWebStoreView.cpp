/*
 * Styles and places the web page screen's controls, leaving navigation and errors to the
 * controller it derives from. Each change of visibility refreshes the texts first and then runs
 * the controller's part, so captions and dialog style are current before the page appears.
 */
#include "screens/webstore/ZORVAWebStoreView.h"

#include "ui/layout/LayoutRectangles.h"
#include "ui/lookandfeel/ZORVAButtonLNFs.h"
#include "ui/lookandfeel/ZORVALogoButtonLNF.h"
#include "ui/styles/DialogStyles.h"
#include "ui/styles/PaintRoutines.h"

namespace tessary
{
ZORVAWebStoreView::ZORVAWebStoreView (const juce::ValueTree& tree) : WebStoreViewCon (tree)
{
    logoButton.setLookAndFeel (&ZORVALogoButtonLNF::getInstance());
    backButton.setLookAndFeel (&ZORVATertiaryButtonLNF::getInstance (appState));
    nextButton.setLookAndFeel (&ZORVATertiaryButtonLNF::getInstance (appState));
    styleSmallErrorDialog (appState, noInternetDialog);
}

ZORVAWebStoreView::~ZORVAWebStoreView()
{
    // The casts give the braced list a single pointer type. The buttons are base-class members and
    // still exist at this point.
    for (auto* button : { &logoButton, static_cast<juce::TextButton*> (&backButton), static_cast<juce::TextButton*> (&nextButton) })
        button->setLookAndFeel (nullptr);
}

void ZORVAWebStoreView::visibilityChanged()
{
    refreshTexts();
    WebStoreViewCon::visibilityChanged();
}

void ZORVAWebStoreView::refreshTexts()
{
    WebStoreView::refreshTexts();
    styleSmallErrorDialog (appState, noInternetDialog);
}

void ZORVAWebStoreView::paint (juce::Graphics& g)
{
    paintWebViewBackground (g, getLocalBounds().toFloat());
}

void ZORVAWebStoreView::resized()
{
    ViewBase::resized();
    logoButton.setBounds (logoButtonBounds());

    const auto widthOf = [] (juce::TextButton& button)
    { return std::max (minimumButtonWidth, DialogComponent::getTextWidth (button)); };

    const int top = logoButtonBounds().getY() + 10;
    const int nextWidth = widthOf (nextButton);
    // The buttons are placed from right to left, since Back's position depends on Next's width.
    // With a right edge at 700, a Next of 80 starts at 700 - 10 - 80 = 610, and a Back of 95 at
    // 610 - 10 - 95 = 505.
    const int nextX = myAccountButtonBounds().getRight() - buttonGap - nextWidth;
    nextButton.setBounds (nextX, top, nextWidth, buttonHeight);

    const int backWidth = widthOf (backButton);
    backButton.setBounds (nextX - buttonGap - backWidth, top, backWidth, buttonHeight);

    webView.setBounds (webViewBounds());
    noInternetDialog.setBounds (noInternetDialogBounds());
}
} // namespace tessary
