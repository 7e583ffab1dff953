#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** Draws the screens' own title-bar buttons: an icon path in a square of 0.4 × the button's height, centred,
    in grey 0xff999999 (alpha 0.6 when disabled or pressed; the window's widget-background colour while the
    mouse is over it). No background, no text. The derived classes give the icon. Message thread. */
class TitlebarButtonBaseLNF : public juce::LookAndFeel_V4
{
public:
    ~TitlebarButtonBaseLNF() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown) override;

    /** The square the icon is fitted into, for a button of the given bounds. */
    static juce::Rectangle<float> getIconArea (juce::Rectangle<int> buttonBounds);

    /** The colour the icon is filled with for a button in the given state. */
    juce::Colour getFillColour (const juce::Button& button, bool isHighlighted, bool isDown) const;

    static constexpr juce::uint32 iconColourArgb = 0xff999999;
    static constexpr juce::uint32 fallbackHoverArgb = 0xff808080;

protected:
    TitlebarButtonBaseLNF() = default;

    /** Adds a segment of the line thickness, in the unit square, to the icon. */
    void addSegment (float x1, float y1, float x2, float y2);

    juce::Colour iconColour { iconColourArgb };
    juce::Path iconPath;
    float lineThickness = 0.15f;
};

/** A cross. */
class CloseWindowButtonLNF : public TitlebarButtonBaseLNF
{
public:
    static juce::LookAndFeel* getInstance();
    CloseWindowButtonLNF();
};

/** A bar. */
class MinimizeWindowButtonLNF : public TitlebarButtonBaseLNF
{
public:
    static juce::LookAndFeel* getInstance();
    MinimizeWindowButtonLNF();
};
} // namespace tessary
