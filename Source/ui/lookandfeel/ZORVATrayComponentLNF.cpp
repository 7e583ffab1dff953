/*
 * Changes only the tray menu's font, leaving the rest of the menu to the framework; the language
 * is read at each call, so a later change takes effect.
 */
#include "ui/lookandfeel/ZORVATrayComponentLNF.h"

#include "ui/skin/SkinFontFactory.h"
#include "ui/skin/StyleRegistry.h"

namespace tessary
{
ZORVATrayComponentLNF& ZORVATrayComponentLNF::getInstance (const juce::ValueTree& appState)
{
    return StyleRegistry::getInstance().getStyle<ZORVATrayComponentLNF> (appState);
}

ZORVATrayComponentLNF::ZORVATrayComponentLNF (const juce::ValueTree& tree) : appState (tree)
{
}

ZORVATrayComponentLNF::~ZORVATrayComponentLNF() = default;

juce::Font ZORVATrayComponentLNF::getPopupMenuFont()
{
    return makeSkinRegularFont (14.0f, 0.0f, getUiLanguage (appState));
}
} // namespace tessary
