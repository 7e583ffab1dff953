#pragma once

#include "ui/skin/SkinImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>
#include <vector>

namespace tessary
{
/** Owns everything the edition's look is made of: one object per look-and-feel class, the typefaces made from
    the embedded font files, and the table of skin images. It comes into being on first use and lives until
    the application's shutdown ends it, after the window has gone (with every component that refers to a
    style) and before the framework shuts down. A look-and-feel kept in a function-local static would instead
    die after the framework, with the leak detector and the message manager already gone.

    The style classes reach their instance through their own `getInstance`, which asks the registry:

    @code
    ZORVATertiaryButtonLNF& ZORVATertiaryButtonLNF::getInstance (const juce::ValueTree& appState)
    {
        return StyleRegistry::getInstance().getStyle<ZORVATertiaryButtonLNF> (appState);
    }
    @endcode

    Any thread may ask: concurrent first requests construct an object once, and the other callers wait until
    it is complete. Ending the registry is for the message thread. */
class StyleRegistry
{
public:
    /** The registry, created on first use. */
    static StyleRegistry& getInstance();

    /** Ends the registry when it exists: the styles in the reverse order of their construction, then the
        skin images, then the typefaces (fonts made from them keep their own reference). A later
        getInstance() starts an empty one. Call with no component left that uses a style. */
    static void shutdown();

    /** True while a registry exists. */
    static bool exists();

    ~StyleRegistry();

    /** The one `Style`, constructed from `arguments` by the first request; later requests return the same
        object and ignore their arguments. The registry owns it; callers never delete it. */
    template <typename Style, typename... Arguments>
    Style& getStyle (Arguments&&... arguments)
    {
        const std::scoped_lock lock (mutex);

        if (auto* existing = findStyle (typeid (Style)))
            return static_cast<Style&> (*existing);

        // Not make_unique: the style classes keep their constructors for the registry alone.
        std::unique_ptr<Style> style (new Style (std::forward<Arguments> (arguments)...));
        auto& result = *style;
        styles.push_back ({ typeid (Style), std::move (style) });
        return result;
    }

    /** The typeface made from an embedded font file, created on the first request for that file. */
    juce::Typeface::Ptr getTypeface (const void* fontFileData, int fontFileSize);

    /** An embedded font file and its size. */
    struct FontFile
    {
        const char* data;
        int size;
    };

    /** The typeface that draws with the first of `files` and, per character, with the next one that has a
        glyph for a character the first lacks (FallbackTypeface). Made on the first request for its first
        file; later requests for that file return it and ignore the rest of the list. */
    juce::Typeface::Ptr getTypefaceWithFallbacks (const std::vector<FontFile>& files);

    /** The skin images (null entries until loadSkinImages() makes them usable). Message thread. */
    SkinImages& getSkinImages() noexcept { return skinImages; }

    /** The number of styles constructed so far. */
    int getNumStyles() const;

private:
    struct StyleEntry
    {
        std::type_index type;
        std::unique_ptr<juce::LookAndFeel> style;
    };

    mutable std::recursive_mutex mutex;
    std::map<const void*, juce::Typeface::Ptr> typefaces;
    std::map<const void*, juce::Typeface::Ptr> typefacesWithFallbacks;
    SkinImages skinImages;
    std::vector<StyleEntry> styles;

    StyleRegistry() = default;
    juce::LookAndFeel* findStyle (std::type_index type) const;
};
} // namespace tessary
