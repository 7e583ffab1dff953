#include "messages/InAppMessage.h"

namespace tessary
{
ArgbColour InAppMessage::parseColour (const juce::String& text)
{
    auto digits = text;
    while (digits.startsWithChar ('#'))
        digits = digits.substring (1);

    ArgbColour value = 0;
    for (auto character : digits)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue (character);
        if (digit >= 0)
            value = (value << 4) | static_cast<ArgbColour> (digit);
    }

    // Six-digit colours carry no alpha of their own; the length is judged on the text as sent, "#" included.
    if (text.length() < 8)
        value |= 0xff000000u;

    return value;
}

juce::String InAppMessage::lookUp (const std::map<int, juce::String>& texts, int languageId)
{
    const auto found = texts.find (languageId);
    return found != texts.end() ? found->second : juce::String();
}
} // namespace tessary
