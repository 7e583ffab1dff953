#pragma once

#include <juce_core/juce_core.h>

namespace tessary
{
/** Compares two dotted version texts part by part as numbers ("2.10.0.0" is newer than "2.9.0.0"); a missing
    part counts as 0, a part's value is its leading digits. Negative when `a` is older, 0 when equal,
    positive when newer. */
int compareVersionTexts (const juce::String& a, const juce::String& b);

/** The older of two version texts (`a` when they are equal). */
juce::String olderVersionText (const juce::String& a, const juce::String& b);
} // namespace tessary
