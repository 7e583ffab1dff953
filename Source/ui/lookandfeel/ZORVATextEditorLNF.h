#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** The look of the screens' text editors: the editor's own background colour, a 2-pixel outline (the
    focused colour only while an editable editor has the focus; none inside an alert window or when
    disabled), a thin white scrollbar, and a black right-click menu in Lato Regular 22 with white text. The
    text-editor style routines set the colours it reads. The style registry keeps the one instance. Message
    thread. */
class ZORVATextEditorLNF : public juce::LookAndFeel_V4
{
public:
    static ZORVATextEditorLNF& getInstance (const juce::ValueTree& appState);
    ~ZORVATextEditorLNF() override;

    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;
    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    /** The background and outline that this style and the release-notes style share. */
    static void fillEditorBackground (juce::Graphics& g, juce::TextEditor& editor);
    static void drawEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor);

private:
    friend class StyleRegistry;
    explicit ZORVATextEditorLNF (const juce::ValueTree& appState);

    juce::ValueTree appState;
};
} // namespace tessary
