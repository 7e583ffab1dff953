#pragma once

#include "screens/success/SuccessViewCon.h"

namespace tessary
{
/** The edition's confirmation screen: the success background with the language's illustration, the header's
    logo and account link, the texts in a column from y 166 with a divider under the second instruction and an
    alert icon beside the note. Message thread. */
class ZORVASuccessView : public SuccessViewCon
{
public:
    explicit ZORVASuccessView (const juce::ValueTree& appState);
    ~ZORVASuccessView() override;

    /** The texts, then the editors' styles again (their fonts follow the language), layout and repaint. */
    void refreshTexts() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::Rectangle<int> getPreferredSize() const override { return { 0, 0, 720, 512 }; }

    const float dividerHeight = 1.0f;
    const float iconSize = 20.0f;
    const float dividerAndIconX = 22.0f;

    /** Where the texts start: the screen without its top 166 and left 17 pixels. */
    static constexpr int textTop = 166;
    static constexpr int textLeft = 17;

private:
    void applyStyles();
};
} // namespace tessary
