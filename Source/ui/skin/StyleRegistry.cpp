/*
 * Keeps one registry for the whole process behind a static pointer, makes it on request and
 * destroys it in shutdown(). Two locks split the work: instanceMutex guards only the pointer,
 * while the registry's own recursive mutex guards its styles and typeface maps. A reference from
 * getInstance() does not keep the registry alive, so none may be used once shutdown() has begun.
 */
#include "ui/skin/StyleRegistry.h"

#include "ui/skin/FallbackTypeface.h"

namespace tessary
{
namespace
{
std::mutex instanceMutex;
std::unique_ptr<StyleRegistry> instance;
} // namespace

StyleRegistry& StyleRegistry::getInstance()
{
    const std::scoped_lock lock (instanceMutex);

    if (instance == nullptr)
        instance.reset (new StyleRegistry());

    return *instance;
}

void StyleRegistry::shutdown()
{
    // Declared outside the locked block so that the registry dies after the mutex is released. A
    // destructor that asked for exists() or getInstance() would otherwise lock a non-recursive
    // mutex its own thread holds.
    std::unique_ptr<StyleRegistry> ending;
    {
        const std::scoped_lock lock (instanceMutex);
        ending = std::move (instance);
    }
}

bool StyleRegistry::exists()
{
    const std::scoped_lock lock (instanceMutex);
    return instance != nullptr;
}

StyleRegistry::~StyleRegistry()
{
    // A vector does not promise the order in which it destroys its elements, so the styles are
    // popped one by one from the back.
    while (! styles.empty())
        styles.pop_back();

    skinImages.clear();
    typefacesWithFallbacks.clear();
    typefaces.clear();
}

juce::Typeface::Ptr StyleRegistry::getTypeface (const void* fontFileData, int fontFileSize)
{
    const std::scoped_lock lock (mutex);
    auto& typeface = typefaces[fontFileData];

    if (typeface == nullptr)
        typeface = juce::Typeface::createSystemTypefaceFor (fontFileData, (size_t) fontFileSize);

    return typeface;
}

juce::Typeface::Ptr StyleRegistry::getTypefaceWithFallbacks (const std::vector<FontFile>& files)
{
    const std::scoped_lock lock (mutex);
    // Reads the first file unchecked, so the list must not be empty.
    auto& typeface = typefacesWithFallbacks[files.front().data];

    if (typeface == nullptr)
    {
        std::vector<FallbackTypeface::Face> faces;
        // getTypeface locks the same mutex again on this thread, which works only because it is
        // recursive.
        for (const auto& file : files)
            faces.push_back ({ getTypeface (file.data, file.size), FontCharacters (file.data, file.size),
                               readLineSpacing (file.data, file.size) });
        typeface = new FallbackTypeface (std::move (faces));
    }

    return typeface;
}

int StyleRegistry::getNumStyles() const
{
    const std::scoped_lock lock (mutex);
    return (int) styles.size();
}

// Takes no lock itself; the caller must hold the mutex, as getStyle does.
juce::LookAndFeel* StyleRegistry::findStyle (std::type_index type) const
{
    for (const auto& entry : styles)
        if (entry.type == type)
            return entry.style.get();

    return nullptr;
}
} // namespace tessary
