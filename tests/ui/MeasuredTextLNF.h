#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace tessary::test
{
/** A look-and-feel whose button and label fonts are tuned so that one given text measures a chosen whole
    number of pixels: layout tests can then use the round widths of their examples. */
class MeasuredTextLNF : public juce::LookAndFeel_V4
{
public:
    juce::Font font { 10.0f };

    juce::Font getTextButtonFont (juce::TextButton&, int) override { return font; }
    juce::Font getLabelFont (juce::Label&) override { return font; }

    /** A look without indents: the whole text fits in its own width, so the layouts' rules decide. */
    int getTextButtonWidthToFitText (juce::TextButton& button, int) override
    {
        return font.getStringWidth (button.getButtonText());
    }

    /** Tunes the font so that `text` is `width` pixels wide. */
    void makeTextMeasure (const juce::String& text, int width)
    {
        for (auto height = 1.0f; height < 200.0f; height += 0.01f)
        {
            font = juce::Font (height);
            if (font.getStringWidth (text) == width)
                return;
        }
        ADD_FAILURE() << "no font height gives \"" << text << "\" a width of " << width;
    }
};

/** Gives `button` the text and a look in which that text measures `width` pixels (0 for an empty text). */
inline void setMeasuredText (juce::TextButton& button, MeasuredTextLNF& lookAndFeel, const juce::String& text, int width)
{
    button.setButtonText (text);
    if (text.isNotEmpty())
        lookAndFeel.makeTextMeasure (text, width);
    button.setLookAndFeel (&lookAndFeel);
}
} // namespace tessary::test
