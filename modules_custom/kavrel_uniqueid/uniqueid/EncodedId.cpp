/*
 * Derives short machine ids by hashing text with MD5 and keeping nine hexadecimal digits behind a
 * "W", ten characters in all.
 */
#include "kavrel_uniqueid/uniqueid/EncodedId.h"

#include "platform/system/MachineGuid.h"

#include <juce_cryptography/juce_cryptography.h>

juce::String getEncodedIdString (const juce::String& input)
{
    const juce::String prefix ("W");
    const juce::MD5 digest ((input + "salt_1" + prefix).toUTF8());
    return prefix + digest.toHexString().substring (0, 9).toUpperCase();
}

juce::StringArray getLocalMachineIds()
{
    juce::StringArray ids;

    // An unreadable GUID adds nothing, so callers must expect an empty array.
    if (const auto machineId = tessary::platform::readMachineGuid())
        ids.add (getEncodedIdString (juce::String::fromUTF8 (machineId->data(), static_cast<int> (machineId->size()))));

    return ids;
}
