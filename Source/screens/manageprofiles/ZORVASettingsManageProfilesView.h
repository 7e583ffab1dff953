#pragma once

#include "screens/manageprofiles/SettingsManageProfilesViewCon.h"

namespace tessary
{
/** The edition's profile management screen: the styles of its components and dialogs, the settings
    background with the headline marker and a divider above the remove row, and the layout. The two button
    rows take their widths from the translated captions, and the error and removal messages grow with their
    texts. Message thread. */
class ZORVASettingsManageProfilesView : public SettingsManageProfilesViewCon
{
public:
    explicit ZORVASettingsManageProfilesView (const juce::ValueTree& appState);
    ~ZORVASettingsManageProfilesView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void refreshTexts() override;
    juce::Rectangle<int> getPreferredSize() const override { return { 0, 0, 720, 512 }; }
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;

    /** The tallest the error and removal messages grow. */
    static constexpr int maximumMessageHeight = 270;

private:
    void styleFrameDialogs();
    void styleOwnDialogs();
    void styleComponents();
    void layOutHeader();
    void layOutContent();
    void layOutDialogs();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZORVASettingsManageProfilesView)
};
} // namespace tessary
