#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** A button that shows the logo picture, scaled to fit with its proportions and centred: at opacity 0.8
    under the mouse, 0.25 smaller on every side at 0.6 while pressed. Its text is never drawn. The registry
    keeps the one instance. Message thread. */
class ZORVALogoButtonLNF : public juce::LookAndFeel_V4
{
public:
    static ZORVALogoButtonLNF& getInstance();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown) override;

    /** The area the logo is fitted into and the opacity it is drawn at. */
    static std::pair<juce::Rectangle<float>, float> getLogoPlacement (const juce::Button& button, bool isHighlighted,
                                                                      bool isDown);

private:
    friend class StyleRegistry;
    ZORVALogoButtonLNF() = default;
};
} // namespace tessary
