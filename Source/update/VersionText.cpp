#include "update/VersionText.h"

namespace tessary
{
int compareVersionTexts (const juce::String& a, const juce::String& b)
{
    const auto partsA = juce::StringArray::fromTokens (a.trim(), ".", "");
    const auto partsB = juce::StringArray::fromTokens (b.trim(), ".", "");

    for (int i = 0; i < juce::jmax (partsA.size(), partsB.size()); ++i)
    {
        const auto valueA = partsA[i].trim().getLargeIntValue();
        const auto valueB = partsB[i].trim().getLargeIntValue();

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
