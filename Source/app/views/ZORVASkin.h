#pragma once

#include "app/views/AppSkin.h"

namespace tessary
{
/** The edition's skin: the tray icon, the skin images for as long as it lives, and one screen for each
    `ViewId` (8 in-app web page, 9 confirmation, 1 account, 2 manage profiles). The skin images are
    process-wide, so at most one skin exists at a time. Message thread. */
class ZORVASkin : public AppSkin
{
public:
    /** The number that names this skin. */
    static constexpr int skinNumber = 2;

    /** Shows the tray icon and loads the skin images. */
    explicit ZORVASkin (const juce::ValueTree& appState);

    /** Releases the skin images; the tray icon goes with the AppSkin part. */
    ~ZORVASkin() override;

    /** Creates the screens in the order 8, 9, 1, 2, each replacing what its entry held. */
    void createViews (ViewMap& views, const juce::ValueTree& appState) override;

    /** Re-texts every screen the map holds, in ascending `ViewId` order. */
    void refreshViews (ViewMap& views) override;

    /** The edition's look-and-feel of alert windows, which the application makes its default look; the style
        registry owns it. */
    juce::LookAndFeel* getAlertWindowLookAndFeel (const juce::ValueTree& appState) override;

    /** Lets go of the full-window backgrounds and illustrations that `shownViewId` does not draw. The small
        pictures (logo, button plate, icons) are kept once decoded: together they hold less than a megabyte; so
        is the page screen's background, rendered at the size the screen draws it (1.5 MB at scale 1), so that
        opening the page again decodes nothing. */
    void releaseImagesNotShownBy (int shownViewId) override;
};
} // namespace tessary
