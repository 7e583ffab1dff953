#pragma once

#include "app/views/AppSkin.h"

namespace tessary
{
/** The edition's skin: the tray icon and one plain screen for each `ViewId` (1 account, 2 manage profiles,
    8 in-app web page, 9 confirmation), each with the title-bar buttons and its heading. Message thread. */
class ZORVASkin : public AppSkin
{
public:
    /** The number that names this skin. */
    static constexpr int skinNumber = 2;

    explicit ZORVASkin (juce::ValueTree appState);

    void createViews (ViewMap& views, juce::ValueTree appState) override;
    void refreshViews (ViewMap& views) override;
    juce::LookAndFeel* getAlertWindowLookAndFeel (juce::ValueTree appState) override;

    /** The one look-and-feel of the edition's alert windows and tray menu. */
    static juce::LookAndFeel& getEditionLookAndFeel();
};
} // namespace tessary
