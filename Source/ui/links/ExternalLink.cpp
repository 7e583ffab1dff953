#include "ui/links/ExternalLink.h"

namespace tessary
{
bool isWebAddress (const juce::String& address)
{
    for (const auto* scheme : { "http://", "https://" })
        if (address.startsWithIgnoreCase (scheme))
            return address.length() > juce::String (scheme).length();

    return false;
}

bool isMailAddress (const juce::String& address)
{
    const juce::String scheme ("mailto:");
    return address.startsWithIgnoreCase (scheme) && address.length() > scheme.length();
}

namespace
{
/** `text` with each "%" and two hex digits turned into the byte they name, as a mail program reads the names of
    a mail address's fields; anything else as it is. */
juce::String unescaped (const juce::String& text)
{
    juce::MemoryOutputStream bytes;
    const auto utf8 = text.toStdString();

    for (std::size_t at = 0; at < utf8.size(); ++at)
    {
        const auto high = at + 2 < utf8.size() ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) utf8[at + 1]) : -1;
        const auto low = at + 2 < utf8.size() ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) utf8[at + 2]) : -1;

        if (utf8[at] == '%' && high >= 0 && low >= 0)
        {
            bytes.writeByte ((char) (high * 16 + low));
            at += 2;
        }
        else
        {
            bytes.writeByte (utf8[at]);
        }
    }

    return bytes.toString();
}

bool namesAnAttachment (const juce::String& field)
{
    const auto name = unescaped (field.upToFirstOccurrenceOf ("=", false, false));
    return name.equalsIgnoreCase ("attach") || name.equalsIgnoreCase ("attachment");
}
} // namespace

juce::String withoutAttachments (const juce::String& mailAddress)
{
    // The fields follow the first "?", separated by "&".
    const auto fieldsStart = mailAddress.indexOfChar ('?');

    if (fieldsStart < 0)
        return mailAddress;

    juce::StringArray kept;

    for (const auto& field : juce::StringArray::fromTokens (mailAddress.substring (fieldsStart + 1), "&", {}))
        if (! namesAnAttachment (field))
            kept.add (field);

    const auto recipients = mailAddress.substring (0, fieldsStart);
    return kept.isEmpty() ? recipients : recipients + "?" + kept.joinIntoString ("&");
}
} // namespace tessary
