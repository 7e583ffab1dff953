/*
 * Supplies a family of label styles that differ only in four constants: colour, font factory,
 * height and extra kerning. Each constructor hands its constants to ZORVATextLNFBase, whose
 * getLabelFont does the work for all of them when the framework draws a label. The registry
 * creates the styles through their private constructors, and getInstance is the way to reach them.
 * A new style needs only a class, a getInstance and a constructor with its four values.
 */
#include "ui/lookandfeel/ZORVATextLNFs.h"

#include "ui/skin/StyleRegistry.h"

namespace tessary
{
// Font settings are kept rather than a finished font, because the language that picks the face can
// change during the style's life.
ZORVATextLNFBase::ZORVATextLNFBase (const juce::ValueTree& tree, juce::Colour colour, SkinFontFactory fontFactory,
                                    float fontHeight, float kerning)
    : appState (tree), textColour (colour), factory (fontFactory), height (fontHeight), extraKerning (kerning)
{
}

ZORVATextLNFBase::~ZORVATextLNFBase() = default;

// The framework's label drawing asks for the font before it looks up the text colour, so the
// colour written here already counts in the same paint. Writing an unchanged colour does not
// notify the label, so this does not set off endless repaints.
juce::Font ZORVATextLNFBase::getLabelFont (juce::Label& label)
{
    label.setColour (juce::Label::textColourId, textColour);
    return factory (height, extraKerning, getUiLanguage (appState));
}

ZORVATextLNFHeadline& ZORVATextLNFHeadline::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVATextLNFHeadline> (appState);
}

ZORVATextLNFHeadline::ZORVATextLNFHeadline (const juce::ValueTree& tree)
    : ZORVATextLNFBase (tree, juce::Colour (0xffffffff), makeSkinBlackFont, 22.0f, 0.11f)
{
}

ZORVATextLNFDialogHeadline& ZORVATextLNFDialogHeadline::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVATextLNFDialogHeadline> (appState);
}

// The one black style here, with no extra kerning, unlike the white headline's 0.11.
ZORVATextLNFDialogHeadline::ZORVATextLNFDialogHeadline (const juce::ValueTree& tree)
    : ZORVATextLNFBase (tree, juce::Colour (0xff000000), makeSkinBlackFont, 23.0f, 0.0f)
{
}

ZORVATextLNFSubHeadline& ZORVATextLNFSubHeadline::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVATextLNFSubHeadline> (appState);
}

ZORVATextLNFSubHeadline::ZORVATextLNFSubHeadline (const juce::ValueTree& tree)
    : ZORVATextLNFBase (tree, juce::Colour (0xffffffff), makeSkinBoldFont, 12.0f, 0.1f)
{
}

ZORVATextLNFSubHeadLineInfo& ZORVATextLNFSubHeadLineInfo::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVATextLNFSubHeadLineInfo> (appState);
}

// Differs from ZORVATextLNFLatoBlack11 in its grey colour and its kerning of 0.11 instead of 0.
ZORVATextLNFSubHeadLineInfo::ZORVATextLNFSubHeadLineInfo (const juce::ValueTree& tree)
    : ZORVATextLNFBase (tree, juce::Colour (0xff999999), makeSkinBlackFont, 11.0f, 0.11f)
{
}

ZORVATextLNFInfo& ZORVATextLNFInfo::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVATextLNFInfo> (appState);
}

ZORVATextLNFInfo::ZORVATextLNFInfo (const juce::ValueTree& tree)
    : ZORVATextLNFBase (tree, juce::Colour (0xffffffff), makeSkinBoldFont, 17.0f, 0.1f)
{
}

ZORVATextLNFLatoBlack11& ZORVATextLNFLatoBlack11::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVATextLNFLatoBlack11> (appState);
}

ZORVATextLNFLatoBlack11::ZORVATextLNFLatoBlack11 (const juce::ValueTree& tree)
    : ZORVATextLNFBase (tree, juce::Colour (0xffffffff), makeSkinBlackFont, 11.0f, 0.0f)
{
}

ZORVATextLNFLatoReg10& ZORVATextLNFLatoReg10::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVATextLNFLatoReg10> (appState);
}

ZORVATextLNFLatoReg10::ZORVATextLNFLatoReg10 (const juce::ValueTree& tree)
    : ZORVATextLNFBase (tree, juce::Colour (0xffffffff), makeSkinRegularFont, 10.0f, 0.0f)
{
}

ZORVATextLNFLatoReg12& ZORVATextLNFLatoReg12::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVATextLNFLatoReg12> (appState);
}

ZORVATextLNFLatoReg12::ZORVATextLNFLatoReg12 (const juce::ValueTree& tree)
    : ZORVATextLNFBase (tree, juce::Colour (0xffffffff), makeSkinRegularFont, 12.0f, 0.0f)
{
}

ZORVATextLNFLatoBold11& ZORVATextLNFLatoBold11::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVATextLNFLatoBold11> (appState);
}

// The same as ZORVATextLNFLatoBoldWide11 but for the kerning, 0.1 here and 0.2 there.
ZORVATextLNFLatoBold11::ZORVATextLNFLatoBold11 (const juce::ValueTree& tree)
    : ZORVATextLNFBase (tree, juce::Colour (0xffffffff), makeSkinBoldFont, 11.0f, 0.1f)
{
}

ZORVATextLNFLatoBoldWide11& ZORVATextLNFLatoBoldWide11::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVATextLNFLatoBoldWide11> (appState);
}

ZORVATextLNFLatoBoldWide11::ZORVATextLNFLatoBoldWide11 (const juce::ValueTree& tree)
    : ZORVATextLNFBase (tree, juce::Colour (0xffffffff), makeSkinBoldFont, 11.0f, 0.2f)
{
}

ZORVATextLNFLatoBold12& ZORVATextLNFLatoBold12::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVATextLNFLatoBold12> (appState);
}

// Holds the same four values as ZORVATextLNFSubHeadline; being separate instances, either can
// change without touching labels that use the other.
ZORVATextLNFLatoBold12::ZORVATextLNFLatoBold12 (const juce::ValueTree& tree)
    : ZORVATextLNFBase (tree, juce::Colour (0xffffffff), makeSkinBoldFont, 12.0f, 0.1f)
{
}
} // namespace tessary
