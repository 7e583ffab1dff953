#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** The look of the release notes' text: the editor background and outline of ZORVATextEditorLNF, the
    framework's scrollbar with a blue thumb, and a black right-click menu in Lato Regular 13. The style
    registry keeps the one instance. Message thread. */
class ZORVAReleaseNotesLNF : public juce::LookAndFeel_V4
{
public:
    static ZORVAReleaseNotesLNF& getInstance (const juce::ValueTree& appState);
    ~ZORVAReleaseNotesLNF() override;

    static constexpr juce::uint32 thumbArgb = 0xff5da4c0;

    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;
    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    juce::Font getPopupMenuFont() override;

private:
    friend class StyleRegistry;
    explicit ZORVAReleaseNotesLNF (const juce::ValueTree& appState);

    juce::ValueTree appState;
};
} // namespace tessary
