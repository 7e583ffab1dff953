#include "update/VersionText.h"

#include "core/JsonInput.h"

namespace tessary
{
int compareVersionTexts (const juce::String& a, const juce::String& b)
{
    const auto partsA = juce::StringArray::fromTokens (a.trim(), ".", "");
    const auto partsB = juce::StringArray::fromTokens (b.trim(), ".", "");

    for (int i = 0; i < juce::jmax (partsA.size(), partsB.size()); ++i)
    {
        // The texts come from the service; a part beyond 64 bits reads 0, as a missing one does.
        const auto valueA = toCheckedInt64 (partsA[i].trim()).value_or (0);
        const auto valueB = toCheckedInt64 (partsB[i].trim()).value_or (0);

        if (valueA != valueB)
            return valueA < valueB ? -1 : 1;
    }

    return 0;
}

juce::String olderVersionText (const juce::String& a, const juce::String& b)
{
    return compareVersionTexts (b, a) < 0 ? b : a;
}
} // namespace tessary
