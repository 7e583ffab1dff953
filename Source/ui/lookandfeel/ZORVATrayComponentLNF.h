#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** The tray icon's menu: the framework's menu in Lato Regular 14. The style registry keeps the one
    instance. Message thread. */
class ZORVATrayComponentLNF : public juce::LookAndFeel_V4
{
public:
    static ZORVATrayComponentLNF& getInstance (const juce::ValueTree& appState);
    ~ZORVATrayComponentLNF() override;

    juce::Font getPopupMenuFont() override;

private:
    friend class StyleRegistry;
    explicit ZORVATrayComponentLNF (const juce::ValueTree& appState);

    juce::ValueTree appState;
};
} // namespace tessary
