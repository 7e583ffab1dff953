/*
 * Turns outside bytes into framework strings and mends encoded surrogates in strings already held.
 * File and C-interface texts pass their own size limits first and then meet in makeStringFromUtf8,
 * which cuts at the first zero byte and checks the encoding before converting. Repair is
 * recursive: repairEncodedSurrogatesIn hands an object to repairObject, which calls it back for
 * each property value.
 */
#include "core/Utf8Text.h"

#include "platform/system/FileReading.h"

#include <cstring>
#include <limits>

namespace tessary
{
namespace
{
constexpr std::string_view byteOrderMark { "\xEF\xBB\xBF" };

std::string_view bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

bool holdsEncodedSurrogate (const juce::String& text)
{
    return platform::holdsEncodedSurrogate (bytesOf (text));
}

void repairObject (juce::DynamicObject& object)
{
    auto& properties = object.getProperties();
    bool namesNeedRepair = false;

    // Values are mended in place, while names are only flagged here, because changing a name means
    // rebuilding the whole set.
    for (int i = 0; i < properties.size(); ++i)
    {
        repairEncodedSurrogatesIn (*properties.getVarPointerAt (i));
        namesNeedRepair = namesNeedRepair || holdsEncodedSurrogate (properties.getName (i).toString());
    }

    if (! namesNeedRepair)
        return;

    // Names that become equal keep the later property's value, at the earlier one's place.
    juce::NamedValueSet repaired;
    for (const auto& property : properties)
        repaired.set (juce::Identifier (repairEncodedSurrogates (property.name.toString())), property.value);

    properties = std::move (repaired);
}
} // namespace

juce::String repairEncodedSurrogates (const juce::String& text)
{
    if (! holdsEncodedSurrogate (text))
        return text;

    const auto repaired = platform::repairEncodedSurrogates (bytesOf (text));
    return juce::String::fromUTF8 (repaired.data(), static_cast<int> (repaired.size()));
}

void repairEncodedSurrogatesIn (juce::var& value)
{
    if (value.isString())
    {
        if (holdsEncodedSurrogate (value.toString()))
            value = repairEncodedSurrogates (value.toString());
    }
    else if (auto* array = value.getArray())
    {
        for (auto& element : *array)
            repairEncodedSurrogatesIn (element);
    }
    else if (auto* object = value.getDynamicObject())
    {
        repairObject (*object);
    }
}

std::optional<juce::String> makeStringFromUtf8 (const void* data, std::size_t size)
{
    // Returns before `data` is touched, so a null pointer with size zero gives the empty text.
    if (size == 0)
        return juce::String();

    const auto* text = static_cast<const char*> (data);
    const auto length = strnlen (text, size);

    // The framework takes the length as an int, so a longer text is refused rather than narrowed
    // by the cast below.
    if (length > static_cast<std::size_t> (std::numeric_limits<int>::max()) || ! isValidUtf8 ({ text, length }))
        return std::nullopt;

    return juce::String::fromUTF8 (text, static_cast<int> (length));
}

std::optional<juce::String> makeStringFromCText (const char* text, std::size_t maxBytes)
{
    if (text == nullptr)
        return juce::String();

    // Looking one byte past the limit tells a text that just fits from one that is too long: with
    // maxBytes 4, "abcd" gives 4 and passes, "abcde" gives 5 and is refused.
    const auto length = strnlen (text, maxBytes + 1);

    if (length > maxBytes)
        return std::nullopt;

    return makeStringFromUtf8 (text, length);
}

std::optional<juce::String> readUtf8TextFile (const juce::File& file, std::size_t maxBytes)
{
    const auto path = file.getFullPathName().toStdString();
    const auto bytes = platform::readPlainFile (path, maxBytes, platform::FileOwner::anyone);

    if (! bytes.has_value())
        return std::nullopt;

    std::string_view text (*bytes);

    if (text.substr (0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix (byteOrderMark.size());

    return makeStringFromUtf8 (text.data(), text.size());
}
} // namespace tessary
