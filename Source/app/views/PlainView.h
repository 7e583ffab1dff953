#pragma once

#include "screens/base/ViewBase.h"
#include "ui/skin/SkinImages.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tessary
{
/** A plain screen that stands for the account or the profile-management screen until they exist, drawn with
    the skin: the settings background, the frame's logo, account link and title-strip buttons, and the
    screen's localised heading in the headline font. The account screen also runs the game-audio monitor while it is visible and
    shows its warning. Message thread. */
class PlainView : public ViewBase, private juce::ValueTree::Listener
{
public:
    PlainView (const juce::ValueTree& appState, int viewId, juce::String headingKey);
    ~PlainView() override;

    void refreshTexts() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    juce::Rectangle<int> getPreferredSize() const override { return { 0, 0, 720, 512 }; }

    int getViewId() const noexcept { return viewId; }
    const juce::String& getHeading() const noexcept { return heading; }

    static constexpr float headingHeight = 22.0f;
    static constexpr float headingKerning = 0.11f;
    static constexpr float warningHeight = 14.0f;

private:
    const int viewId;
    const juce::String headingKey;
    juce::String heading, audioWarning;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;
    void updateAudioWarning();
};
} // namespace tessary
