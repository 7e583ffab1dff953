#pragma once

#include "ui/skin/SkinFontFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** What the label styles share: a label drawn with one of them takes the style's text colour and font at
    every paint, whatever colour or font its owner gave it; the font follows "UILanguage" (Japanese switches
    the face and is 2 pixels taller). Everything else is drawn as the framework's default look. The registry
    keeps one instance per style. Message thread. */
class ZORVATextLNFBase : public juce::LookAndFeel_V4
{
public:
    ~ZORVATextLNFBase() override;

    /** Writes the style's colour into the label's text colour and returns the style's font. */
    juce::Font getLabelFont (juce::Label& label) override;

    juce::Colour getTextColour() const noexcept { return textColour; }

protected:
    ZORVATextLNFBase (const juce::ValueTree& appState, juce::Colour textColour, SkinFontFactory factory, float height,
                      float extraKerning);

private:
    juce::ValueTree appState;
    const juce::Colour textColour;
    const SkinFontFactory factory;
    const float height, extraKerning;
};

/** White Lato Black 22. */
class ZORVATextLNFHeadline : public ZORVATextLNFBase
{
public:
    static ZORVATextLNFHeadline& getInstance (const juce::ValueTree& appState);

private:
    friend class StyleRegistry;
    explicit ZORVATextLNFHeadline (const juce::ValueTree& appState);
};

/** Black Lato Black 23. */
class ZORVATextLNFDialogHeadline : public ZORVATextLNFBase
{
public:
    static ZORVATextLNFDialogHeadline& getInstance (const juce::ValueTree& appState);

private:
    friend class StyleRegistry;
    explicit ZORVATextLNFDialogHeadline (const juce::ValueTree& appState);
};

/** White Lato Bold 12. */
class ZORVATextLNFSubHeadline : public ZORVATextLNFBase
{
public:
    static ZORVATextLNFSubHeadline& getInstance (const juce::ValueTree& appState);

private:
    friend class StyleRegistry;
    explicit ZORVATextLNFSubHeadline (const juce::ValueTree& appState);
};

/** Grey (153, 153, 153) Lato Black 11. */
class ZORVATextLNFSubHeadLineInfo : public ZORVATextLNFBase
{
public:
    static ZORVATextLNFSubHeadLineInfo& getInstance (const juce::ValueTree& appState);

private:
    friend class StyleRegistry;
    explicit ZORVATextLNFSubHeadLineInfo (const juce::ValueTree& appState);
};

/** White Lato Bold 17. */
class ZORVATextLNFInfo : public ZORVATextLNFBase
{
public:
    static ZORVATextLNFInfo& getInstance (const juce::ValueTree& appState);

private:
    friend class StyleRegistry;
    explicit ZORVATextLNFInfo (const juce::ValueTree& appState);
};

/** White Lato Black 11. */
class ZORVATextLNFLatoBlack11 : public ZORVATextLNFBase
{
public:
    static ZORVATextLNFLatoBlack11& getInstance (const juce::ValueTree& appState);

private:
    friend class StyleRegistry;
    explicit ZORVATextLNFLatoBlack11 (const juce::ValueTree& appState);
};

/** White Lato Regular 10. */
class ZORVATextLNFLatoReg10 : public ZORVATextLNFBase
{
public:
    static ZORVATextLNFLatoReg10& getInstance (const juce::ValueTree& appState);

private:
    friend class StyleRegistry;
    explicit ZORVATextLNFLatoReg10 (const juce::ValueTree& appState);
};

/** White Lato Regular 12. */
class ZORVATextLNFLatoReg12 : public ZORVATextLNFBase
{
public:
    static ZORVATextLNFLatoReg12& getInstance (const juce::ValueTree& appState);

private:
    friend class StyleRegistry;
    explicit ZORVATextLNFLatoReg12 (const juce::ValueTree& appState);
};

/** White Lato Bold 11. */
class ZORVATextLNFLatoBold11 : public ZORVATextLNFBase
{
public:
    static ZORVATextLNFLatoBold11& getInstance (const juce::ValueTree& appState);

private:
    friend class StyleRegistry;
    explicit ZORVATextLNFLatoBold11 (const juce::ValueTree& appState);
};

/** White Lato Bold 11, widely spaced. */
class ZORVATextLNFLatoBoldWide11 : public ZORVATextLNFBase
{
public:
    static ZORVATextLNFLatoBoldWide11& getInstance (const juce::ValueTree& appState);

private:
    friend class StyleRegistry;
    explicit ZORVATextLNFLatoBoldWide11 (const juce::ValueTree& appState);
};

/** White Lato Bold 12 (the same as the sub-headline, a style of its own). */
class ZORVATextLNFLatoBold12 : public ZORVATextLNFBase
{
public:
    static ZORVATextLNFLatoBold12& getInstance (const juce::ValueTree& appState);

private:
    friend class StyleRegistry;
    explicit ZORVATextLNFLatoBold12 (const juce::ValueTree& appState);
};
} // namespace tessary
