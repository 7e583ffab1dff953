#pragma once

#include "WebOffer.h"
#include "WindowObserver.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>
#include <string>

namespace tessary::test
{
/** What the main window shows, in its own coordinates. */
class WindowPicture
{
public:
    WindowPicture (WindowObserver::ScreenArea shown, int left, int top) : area (std::move (shown)), x (left), y (top) {}

    juce::Colour at (int windowX, int windowY) const
    {
        return area.contains (x + windowX, y + windowY) ? juce::Colour (area.at (x + windowX, y + windowY))
                                                        : juce::Colour();
    }

    /** Whether a pixel of column `windowX` between rows `windowY` - 1 and `windowY` + 2 meets `test`: outlines are
        drawn between rows. */
    bool nearRow (int windowX, int windowY, const std::function<bool (juce::Colour)>& test) const
    {
        for (int row = windowY - 1; row <= windowY + 2; ++row)
            if (test (at (windowX, row)))
                return true;
        return false;
    }

    /** Saves the picture as `name`.png in the test's working folder, for review. */
    void save (const std::string& name) const
    {
        juce::Image image (juce::Image::RGB, 720, 512, false);
        for (int row = 0; row < image.getHeight(); ++row)
            for (int column = 0; column < image.getWidth(); ++column)
                image.setPixelAt (column, row, at (column, row));
        juce::FileOutputStream stream (juce::File::getCurrentWorkingDirectory().getChildFile ("click-" + name + ".png"));
        stream.setPosition (0);
        stream.truncate();
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    /** The middle of the in-app message's call to action (the blue button right of x 518), if it shows. */
    std::optional<juce::Point<int>> callToAction() const
    {
        juce::Rectangle<int> button;
        for (int row = 100; row < 480; ++row)
            for (int column = 520; column < 710; ++column)
                if (isCallToActionBlue (at (column, row).getARGB()))
                    button = button.isEmpty() ? juce::Rectangle<int> (column, row, 1, 1) : button.getUnion ({ column, row, 1, 1 });
        return button.isEmpty() ? std::nullopt : std::optional (button.getCentre());
    }

private:
    WindowObserver::ScreenArea area;
    int x, y;
};

inline bool isBright (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; }

/** The account screen: its bright title, drawn between rows near row 135 at x 100. */
inline bool showsAccountScreen (const WindowPicture& p) { return p.nearRow (100, 135, isBright); }
} // namespace tessary::test
