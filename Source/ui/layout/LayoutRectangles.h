#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/*  Where things sit on the edition's screens, in pixels of the 720 × 512 screen component. The fixed
    rectangles take no argument; the computed ones follow the size or place of something else, with
    integer arithmetic (a division by 2 truncates toward zero). Nothing here depends on state. */

juce::Rectangle<int> logoButtonBounds();         // the header's logo
juce::Rectangle<int> myAccountButtonBounds();    // the header's my-account link
juce::Rectangle<int> languageLabelBounds();      // the label above the language selector
juce::Rectangle<int> languageSelectorBounds();   // the language selector
juce::Rectangle<int> confirmDialogBounds();      // the two-button confirmation dialog
juce::Rectangle<int> messageDialogBounds();      // the message-only dialog
juce::Rectangle<int> qrWindowBounds();           // the QR onboarding window
juce::Rectangle<int> forcedUpdateDialogBounds(); // the forced-update dialog
juce::Rectangle<int> releaseNotesDialogBounds(); // the release-notes dialog
juce::Rectangle<int> webViewBounds();            // the embedded browser of the in-app web page
juce::Rectangle<float> successIllustrationBounds(); // the confirmation screen's language illustration

/** A banner 54 high at the top of the window, centred on x = 360 and 60 wider than its content. */
juce::Rectangle<int> updateBannerBounds (const int& contentWidth);

/** A row from x to 10 pixels before the window's right edge. Mind the order: x, height, y. */
juce::Rectangle<int> rowBoundsToRightMargin (int x, int height, int y);

/** The account screen's in-app message panel: 188 wide at x = 518. */
juce::Rectangle<int> inAppMessagePanelBounds (int height, int y);

/** A square of side `size` centred under the anchor's centre line, `offset` below the anchor's top. The
    anchor's bounds are read in its parent's coordinates, so anchor and placed component share a parent. */
juce::Rectangle<int> boundsBelowCentre (const juce::Component& anchor, int size, int offset);

/** A square of side `size` whose top is `offset` below the anchor's top, 3 pixels to the left or right of
    the anchor. Same parent as the anchor. */
juce::Rectangle<int> boundsBeside (const juce::Component& anchor, int size, int offset, bool toTheLeft);
} // namespace tessary
