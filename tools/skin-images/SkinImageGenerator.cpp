// Draws the edition's skin images with JUCE's software renderer and writes them as PNG files.
// Usage: tessary_skin_images <fonts folder> <output folder>

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <iostream>

namespace
{
// Palette for the drawing functions below, as 0xAARRGGBB. The alpha byte is ff in each, so
// translucent shades are made where they are used, through withAlpha.
const juce::Colour night (0xff0b1220);
const juce::Colour deepBlue (0xff12284a);
const juce::Colour teal (0xff1f6f86);
const juce::Colour mist (0xff5da4c0);
const juce::Colour sand (0xffdc9f00);

struct Fonts
{
    // The order matters: main fills this struct by position, so a member moved here must be moved
    // in main's list of loadTypeface calls too.
    juce::Typeface::Ptr title, bold, regular, japanese;
};

// Returns null after a message when the file can't be read; main checks for null before any
// drawing starts.
juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
    {
        std::cerr << "cannot read " << file.getFullPathName() << '\n';
        return {};
    }

    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// The kerning is a fraction of the font height, not pixels: 0.3 at height 14 adds about 4.2 pixels
// after each character.
juce::Font fontOf (const juce::Typeface::Ptr& typeface, float height, float kerning = 0.0f)
{
    return juce::Font (typeface).withHeight (height).withExtraKerningFactor (kerning);
}

/** A soft round glow of `colour`, fading out to transparent at `radius`. */
void paintGlow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour)
{
    // The gradient is radial, running from the centre to a point one radius to its right. Only the
    // alpha changes on the way, so the hue stays the same. It reaches zero where the ellipse ends,
    // which leaves no visible rim.
    g.setGradientFill (juce::ColourGradient (colour, centre, colour.withAlpha (0.0f), centre.translated (radius, 0.0f), true));
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
}

/** The product's mark: a dot inside two open rings, like sound spreading around a listener. */
void paintMark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto centre = area.getCentre();
    // The shorter side sets the scale, so the mark stays round and centred in an area that isn't
    // square.
    const float size = juce::jmin (area.getWidth(), area.getHeight());

    g.setColour (colour);
    g.fillEllipse (juce::Rectangle<float> (size * 0.22f, size * 0.22f).withCentre (centre));

    // Ring diameters as fractions of the size. With half the stroke added, the outer ring reaches
    // 0.475 + 0.035 = 0.51 of the size from the centre, slightly past the area: at size 60 that is
    // 30.6 pixels instead of 30. Callers need to leave a small margin at the left and right.
    for (const float ring : { 0.62f, 0.95f })
    {
        juce::Path arc;
        const float radius = size * ring * 0.5f;
        // Angles are radians clockwise from the top, so this is the right half and the next call
        // the left, with gaps of 0.7 radians at the top and bottom. Each arc starts a new
        // sub-path; otherwise a straight line would join the two across the gap.
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, 0.35f, juce::MathConstants<float>::pi - 0.35f, true);
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, juce::MathConstants<float>::pi + 0.35f,
                           juce::MathConstants<float>::twoPi - 0.35f, true);
        g.strokePath (arc, juce::PathStrokeType (size * 0.07f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void paintBackground (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom)
{
    g.setGradientFill (juce::ColourGradient::vertical (top, area.getY(), bottom, area.getBottom()));
    g.fillRect (area);
}

juce::Image logo (const Fonts& fonts)
{
    juce::Image image (juce::Image::ARGB, 242, 80, true);
    juce::Graphics g (image);
    paintMark (g, { 4.0f, 10.0f, 60.0f, 60.0f }, juce::Colours::white);
    g.setColour (juce::Colours::white);
    g.setFont (fontOf (fonts.title, 40.0f));
    // The mark's area ends at x = 64, so the text starts just after it, and both text boxes end at
    // x = 240, within the 242 pixel width.
    g.drawText ("Tessary", 72, 6, 168, 46, juce::Justification::centredLeft);
    g.setColour (mist);
    g.setFont (fontOf (fonts.bold, 14.0f, 0.3f));
    g.drawText ("BREVANKO", 74, 50, 166, 20, juce::Justification::centredLeft);
    return image;
}

juce::Image framedPanel (int height)
{
    juce::Image image (juce::Image::ARGB, 440, height, true);
    juce::Graphics g (image);
    // The 2 pixel outline is centred on this edge and spreads 1 pixel outwards, so the inset keeps
    // it from being clipped.
    const auto area = image.getBounds().toFloat().reduced (2.0f);
    g.setColour (night.withAlpha (0.85f));
    g.fillRoundedRectangle (area, 10.0f);
    g.setColour (mist.withAlpha (0.7f));
    g.drawRoundedRectangle (area, 10.0f, 2.0f);
    return image;
}

juce::Image wideBackground (int width, int height, juce::Colour glow)
{
    // The image isn't cleared on creation, so the opaque background must cover every pixel before
    // the glows are blended over it.
    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Graphics g (image);
    const auto area = image.getBounds().toFloat();
    paintBackground (g, area, deepBlue, night);
    // Positions and radii are fractions of the image size, so the composition scales with it. At
    // 2880 wide this glow is centred at x = 720 with radius 1296 and is cut off by the left edge.
    paintGlow (g, { area.getWidth() * 0.25f, area.getHeight() * 0.3f }, area.getWidth() * 0.45f, glow.withAlpha (0.35f));
    paintGlow (g, { area.getWidth() * 0.85f, area.getHeight() * 0.9f }, area.getWidth() * 0.3f, teal.withAlpha (0.25f));
    return image;
}

juce::Image dividerLine()
{
    juce::Image image (juce::Image::RGB, 620, 2, false);
    image.clear (image.getBounds(), juce::Colours::white);
    return image;
}

/** A tall card: the mark over a pair of headphones drawn from arcs, and a greeting in the language. The
    confirmation screen's texts and divider reach into the picture's left part (to 28 of its 315 pixels on
    screen, 163 of the picture's), so the card leaves that strip and a margin beyond it clear. */
juce::Image successIllustration (const Fonts& fonts, const juce::String& greeting, const juce::Typeface::Ptr& face)
{
    juce::Image image (juce::Image::ARGB, 1827, 2442, true);
    juce::Graphics g (image);
    // Leaves x from 220 to 1787. The 12 pixel outline reaches out to 214, which clears the 163
    // pixel strip by 51.
    const auto area = image.getBounds().toFloat().reduced (40.0f).withTrimmedLeft (180.0f);

    g.setGradientFill (juce::ColourGradient::vertical (teal, area.getY(), deepBlue, area.getBottom()));
    g.fillRoundedRectangle (area, 120.0f);
    g.setColour (mist);
    g.drawRoundedRectangle (area, 120.0f, 12.0f);

    const auto centre = juce::Point<float> (area.getCentreX(), area.getY() + 900.0f);
    juce::Path band;
    // The band runs 1.9 radians to each side of the top, past the horizontal, so its ends lie
    // about 168 pixels below the centre and 492 to the side. The ear cups start 110 below and span
    // 390 to 610 sideways, so they cover the ends.
    band.addCentredArc (centre.x, centre.y, 520.0f, 520.0f, 0.0f, -1.9f, 1.9f, true);
    g.setColour (juce::Colours::white);
    g.strokePath (band, juce::PathStrokeType (70.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    for (const float side : { -1.0f, 1.0f })
        g.fillRoundedRectangle (juce::Rectangle<float> (220.0f, 420.0f).withCentre (centre.translated (side * 500.0f, 320.0f)), 90.0f);

    paintMark (g, juce::Rectangle<float> (360.0f, 360.0f).withCentre (centre.translated (0.0f, 260.0f)), sand);

    g.setColour (juce::Colours::white);
    g.setFont (fontOf (face, 190.0f));
    // The greeting is kept to one line and squeezed if too wide. Its box covers y 1690 to 1950,
    // and the name below starts at 1990, so they can't overlap.
    g.drawFittedText (greeting, area.withTrimmedTop (1650.0f).withHeight (260.0f).toNearestInt(), juce::Justification::centred, 1);
    g.setColour (mist);
    g.setFont (fontOf (fonts.title, 120.0f));
    g.drawText ("Tessary", area.withTrimmedTop (1950.0f).withHeight (180.0f), juce::Justification::centred);
    return image;
}

juce::Image arrow()
{
    juce::Image image (juce::Image::ARGB, 196, 146, true);
    juce::Graphics g (image);
    juce::Path shape;
    // The shaft is 34 thick, the head 110 wide and 70 long. The head therefore spans y 18 to 128
    // of the 146 pixel height.
    shape.addArrow ({ 16.0f, 73.0f, 180.0f, 73.0f }, 34.0f, 110.0f, 70.0f);
    g.setColour (juce::Colours::white);
    g.fillPath (shape);
    return image;
}

juce::Image primaryButton()
{
    juce::Image image (juce::Image::ARGB, 382, 57, true);
    juce::Graphics g (image);
    const auto area = image.getBounds().toFloat().reduced (1.5f);
    g.setGradientFill (juce::ColourGradient::vertical (mist, area.getY(), teal, area.getBottom()));
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.drawRoundedRectangle (area, 8.0f, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.drawRoundedRectangle (area.reduced (4.0f), 5.0f, 1.0f);
    return image;
}

juce::Image alertIcon()
{
    juce::Image image (juce::Image::ARGB, 170, 170, true);
    juce::Graphics g (image);
    juce::Path shape;
    shape.addEllipse (5.0f, 5.0f, 160.0f, 160.0f);
    // The bar and the dot must lie inside the disc and apart from each other: under the even-odd
    // rule a point covered twice is left empty, but one covered three times would be filled again.
    shape.addRoundedRectangle (73.0f, 32.0f, 24.0f, 74.0f, 10.0f);
    shape.addEllipse (72.0f, 116.0f, 26.0f, 26.0f);
    shape.setUsingNonZeroWinding (false); // the mark is cut out of the disc
    g.setColour (juce::Colours::white);
    g.fillPath (shape);
    return image;
}

juce::Image versionPill()
{
    juce::Image image (juce::Image::ARGB, 76, 31, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The inset leaves a height of 30, so a corner radius of 15 makes the ends full half circles.
    g.fillRoundedRectangle (image.getBounds().toFloat().reduced (0.5f), 15.0f);
    return image;
}

/** A grey square with a frame, shown where the onboarding QR code will appear. */
juce::Image qrPlaceholder()
{
    juce::Image image (juce::Image::RGB, 228, 228, false);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xfff2f2f2));
    g.setColour (juce::Colour (0xffc8c8c8));
    const float dashes[] = { 10.0f, 6.0f };
    const float near = 12.0f, far = 216.0f;
    const juce::Line<float> edges[] = { { near, near, far, near }, { far, near, far, far },
                                        { far, far, near, far }, { near, far, near, near } };
    // The dash pattern restarts on each edge. An edge is 204 long, twelve 16 pixel periods and 12
    // more, so it ends with a full dash and a 2 pixel gap before the corner.
    for (const auto& edge : edges)
        g.drawDashedLine (edge, dashes, 2, 3.0f);
    paintMark (g, { 74.0f, 74.0f, 80.0f, 80.0f }, juce::Colour (0xffb0b0b0));
    return image;
}

juce::Image trayIcon()
{
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient::vertical (teal, 0.0f, deepBlue, 64.0f));
    g.fillRoundedRectangle (2.0f, 2.0f, 60.0f, 60.0f, 12.0f);
    paintMark (g, { 10.0f, 10.0f, 44.0f, 44.0f }, juce::Colours::white);
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so without this the new PNG would land behind
    // the old one's bytes.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::cerr << "cannot write " << file.getFullPathName() << '\n';
        return false;
    }

    std::cout << file.getFileName() << ": " << image.getWidth() << " x " << image.getHeight() << '\n';
    return true;
}
} // namespace

int main (int argc, char* argv[])
{
    // Exit codes: 2 for wrong usage, 1 when a font can't be loaded or an image can't be written, 0
    // otherwise.
    if (argc != 3)
    {
        std::cerr << "usage: tessary_skin_images <fonts folder> <output folder>\n";
        return 2;
    }

    // Relative arguments are resolved against the working directory, while absolute paths are
    // taken as they are.
    const juce::File fontsFolder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    output.createDirectory();

    const Fonts fonts { loadTypeface (fontsFolder.getChildFile ("AlegreyaSC-Bold.ttf")),
                        loadTypeface (fontsFolder.getChildFile ("Lato-Bold.ttf")),
                        loadTypeface (fontsFolder.getChildFile ("Lato-Regular.ttf")),
                        loadTypeface (fontsFolder.getChildFile ("Mplus1-Bold.otf")) };

    // Checked only after all four loads, so one run reports every unreadable font.
    if (fonts.title == nullptr || fonts.bold == nullptr || fonts.regular == nullptr || fonts.japanese == nullptr)
        return 1;

    // Pairs each file name with a function, so an image is drawn only when the loop below reaches
    // it and the large pictures aren't all held in memory together. The lambdas capture fonts by
    // reference, so it must outlive the loop.
    const std::pair<const char*, std::function<juce::Image()>> images[] = {
        { "Logo.png", [&] { return logo (fonts); } },
        { "PanelTall.png", [] { return framedPanel (154); } },
        { "PanelShort.png", [] { return framedPanel (133); } },
        { "SuccessBackground.png", [] { return wideBackground (2880, 2048, mist); } },
        { "DividerLine.png", [] { return dividerLine(); } },
        { "SuccessIllustration.png", [&] { return successIllustration (fonts, "Welcome", fonts.bold); } },
        { "SuccessIllustrationGerman.png", [&] { return successIllustration (fonts, "Willkommen", fonts.bold); } },
        { "SuccessIllustrationFrench.png", [&] { return successIllustration (fonts, "Bienvenue", fonts.bold); } },
        { "SuccessIllustrationJapanese.png",
          [&] { return successIllustration (fonts, juce::String (juce::CharPointer_UTF8 ("\xe3\x82\x88\xe3\x81\x86\xe3\x81\x93\xe3\x81\x9d")), fonts.japanese); } },
        { "Arrow.png", [] { return arrow(); } },
        { "SettingsBackground.png", [] { return wideBackground (1440, 1024, teal); } },
        { "WebViewBackground.png", [] { return wideBackground (2880, 2048, deepBlue.brighter (0.4f)); } },
        { "PrimaryButton.png", [] { return primaryButton(); } },
        { "AlertIcon.png", [] { return alertIcon(); } },
        { "VersionPill.png", [] { return versionPill(); } },
        { "QrPlaceholder.png", [] { return qrPlaceholder(); } },
        { "TrayIcon.png", [] { return trayIcon(); } },
    };

    bool allWritten = true;

    for (const auto& [name, draw] : images)
        allWritten = writePng (draw(), output.getChildFile (name)) && allWritten;

    // This console program runs no JUCE application whose shutdown would delete the library's
    // singletons, so it is done by hand, after the last drawing that may use them.
    juce::DeletedAtShutdown::deleteAll();
    return allWritten ? 0 : 1;
}
