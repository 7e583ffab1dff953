#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tessary
{
/** A dimming layer: black at `opacity` over its bounds. It swallows clicks, so what lies beneath cannot be
    clicked while a dialog or the QR window is shown above it, and passes presses, drags and releases on to
    the main window, which can so be dragged by it. Owners set its bounds, bring it to the front, show it and
    then bring the dialog to the front above it. Message thread. */
class HazeOverlayComponent : public juce::Component
{
public:
    explicit HazeOverlayComponent (const juce::String& componentName);

    float opacity = 0.6f;

    /** The embedded black square, parsed for this overlay; null when it could not be read (the overlay then
        paints nothing and still blocks clicks). */
    const juce::Drawable* getHaze() const noexcept { return haze.get(); }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    std::unique_ptr<juce::Drawable> haze;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HazeOverlayComponent)
};
} // namespace tessary
