#pragma once

#include "screens/account/SettingsAccountViewCon.h"

namespace tessary
{
/** The account screen in this edition's look: it styles every child and the dialogs, paints the background,
    the headline marker and the pill behind the version, restyles when the language changes, colours the
    in-app message panel from the current message and lays the screen out (the numbers are in
    accountLayout). The skin's screen factory makes it for `ViewId` 1. Message thread; refreshTexts,
    updateInAppMessagePanel and the listener are reached from other threads only through the controller's
    posted calls. */
class ZORVASettingsAccountView : public SettingsAccountViewCon
{
public:
    /** `audioMonitor` is the application's game-audio monitor; a screen made without one watches nothing. */
    explicit ZORVASettingsAccountView (const juce::ValueTree& appState,
                                       GameAudioMonitor& audioMonitor = GameAudioMonitor::none());
    ~ZORVASettingsAccountView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void refreshTexts() override;
    juce::Rectangle<int> getPreferredSize() const override { return { 0, 0, 720, 512 }; }
    void updateInAppMessagePanel() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;

    /** The version label's right margin in the footer row. */
    float footerGap = 18.0f;

private:
    void layOutDialogs();
    void styleDialogs();
    void styleChildren();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZORVASettingsAccountView)
};
} // namespace tessary
