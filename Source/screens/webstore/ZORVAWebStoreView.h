#pragma once

#include "screens/webstore/WebStoreViewCon.h"

namespace tessary
{
/** The edition's in-app web page: the web background, the logo, BACK and NEXT at the top right (each at least
    80 wide, 10 apart, ending 10 left of the account link's right edge), the browser at its fixed rectangle
    and the no-internet dialog over the window's top strip. Message thread. */
class ZORVAWebStoreView : public WebStoreViewCon
{
public:
    explicit ZORVAWebStoreView (const juce::ValueTree& appState);
    ~ZORVAWebStoreView() override;

    /** Re-texts (the dialog's style follows the language), then the controller's showing or hiding. */
    void visibilityChanged() override;

    void refreshTexts() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::Rectangle<int> getPreferredSize() const override { return { 0, 0, 720, 512 }; }

    static constexpr int minimumButtonWidth = 80;
    static constexpr int buttonGap = 10;
    static constexpr int buttonHeight = 20;

    /** The no-internet dialog, over the window's top strip. */
    static juce::Rectangle<int> noInternetDialogBounds() { return { 157, 3, 341, 50 }; }
};
} // namespace tessary
