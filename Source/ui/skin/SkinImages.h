#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tessary
{
/** The pictures of the edition, each decoded once from an embedded PNG file into a drawable. The skin fills
    the table when it is created (loadSkinImages) and empties it when it is destroyed (releaseSkinImages);
    the style registry owns it. Readers take an entry's raw pointer and draw it with
    `juce::Drawable::drawWithin`; an entry is empty while no skin exists. Message thread.

    @code
    if (auto* logo = getSkinImages().logo.get())
        logo->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
    @endcode */
struct SkinImages
{
    std::unique_ptr<juce::Drawable> logo;                        // 242 × 80, on transparent ground
    std::unique_ptr<juce::Drawable> panelTall;                   // 440 × 154 framed panel, not drawn
    std::unique_ptr<juce::Drawable> panelShort;                  // 440 × 133 framed panel, not drawn
    std::unique_ptr<juce::Drawable> successBackground;           // 2880 × 2048
    std::unique_ptr<juce::Drawable> dividerLine;                 // 620 × 2, opaque white
    std::unique_ptr<juce::Drawable> successIllustration;         // 1827 × 2442, every language but 2, 4, 5
    std::unique_ptr<juce::Drawable> successIllustrationGerman;   // 1827 × 2442, language 4
    std::unique_ptr<juce::Drawable> successIllustrationFrench;   // 1827 × 2442, language 5
    std::unique_ptr<juce::Drawable> successIllustrationJapanese; // 1827 × 2442, language 2
    std::unique_ptr<juce::Drawable> arrow;                       // 196 × 146, not drawn
    std::unique_ptr<juce::Drawable> settingsBackground;          // 1440 × 1024
    std::unique_ptr<juce::Drawable> webViewBackground;           // 2880 × 2048
    std::unique_ptr<juce::Drawable> primaryButton;               // 382 × 57 framed button plate
    std::unique_ptr<juce::Drawable> alertIcon;                   // 170 × 170 disc with an exclamation mark
    std::unique_ptr<juce::Drawable> versionPill;                 // 76 × 31 dark translucent pill

    /** Every entry, in the order in which they are loaded and released. */
    static constexpr std::unique_ptr<juce::Drawable> SkinImages::*entries[] = {
        &SkinImages::logo,
        &SkinImages::panelTall,
        &SkinImages::panelShort,
        &SkinImages::successBackground,
        &SkinImages::dividerLine,
        &SkinImages::successIllustration,
        &SkinImages::successIllustrationGerman,
        &SkinImages::successIllustrationFrench,
        &SkinImages::successIllustrationJapanese,
        &SkinImages::arrow,
        &SkinImages::settingsBackground,
        &SkinImages::webViewBackground,
        &SkinImages::primaryButton,
        &SkinImages::alertIcon,
        &SkinImages::versionPill,
    };

    /** Destroys every drawable, in table order. */
    void clear();
};

/** The table of the style registry. Message thread. */
SkinImages& getSkinImages();

/** Decodes every embedded image into its entry, in table order, replacing (and destroying) what an entry
    held. Data that does not decode leaves its entry empty. Message thread. */
void loadSkinImages();

/** Empties every entry, in table order. Message thread. */
void releaseSkinImages();
} // namespace tessary
