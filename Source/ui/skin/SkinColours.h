#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessary
{
/** `colour` at opacity `alpha` (0 to 1), its alpha byte being alpha × 255.996 cut to an integer: 0.1 gives
    0x19, 0.5 0x7f, 0.7 0xb3. The edition's colours are defined this way; the framework's own withAlpha
    rounds instead and lands one step higher or lower for some of them. */
inline juce::Colour withSkinAlpha (juce::Colour colour, float alpha)
{
    return colour.withAlpha ((juce::uint8) (juce::jlimit (0.0f, 1.0f, alpha) * 255.996f));
}
} // namespace tessary
